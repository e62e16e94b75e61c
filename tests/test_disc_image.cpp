// The collection's disc image: names it can and cannot hold, an image of the
// demo read back without mounting, and the program run from that read-back
// tree without write permission, from another working directory.
#include "BadCollections.h"
#include "FakeLauncher.h"
#include "FakeMessageBoxes.h"
#include "RunningProgram.h"
#include "TestFiles.h"
#include "browser/MainWindow.h"
#include "core/DocumentName.h"
#include "data/FieldNames.h"
#include "data/Query.h"
#include "diskfiles/DiskFileBrowser.h"
#include "collection/DemoCollection.h"
#include "collection/DiscImage.h"
#include "core/CollectionLayout.h"
#include "platform/Error.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace vantry;
using namespace vantry::testing;

namespace {

// Every file and directory below `dir` by relative path, with each file's digest.
QMap<QString, QByteArray> tree(const QString& dir)
{
    // The map is sorted by path, so two trees compare equal whatever order the file system lists
    // them in.
    QMap<QString, QByteArray> entries;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Marks what is not a regular file. A SHA-256 digest in hex has 64 characters and so can't
        // be mistaken for it.
        QByteArray digest = "dir";
        if (it.fileInfo().isFile()) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                digest = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
        }
        // Relative paths let a tree be compared with a copy of it that lies elsewhere.
        entries.insert(QDir(dir).relativeFilePath(path), digest);
    }
    return entries;
}

bool extract(const QString& image, const QString& dir)
{
    QProcess p;
    p.start(QStringLiteral("xorriso"), {QStringLiteral("-report_about"), QStringLiteral("SORRY"), QStringLiteral("-osirrox"),
                                        QStringLiteral("on"), QStringLiteral("-indev"), image,
                                        QStringLiteral("-extract"), QStringLiteral("/"), dir});
    // False covers a program that did not start, one still running after 60 seconds, a crash and a
    // non-zero exit code alike.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The paths other systems read: the image's Joliet tree.
QStringList jolietPaths(const QString& image)
{
    QProcess p;
    p.start(QStringLiteral("xorriso"), {QStringLiteral("-report_about"), QStringLiteral("SORRY"), QStringLiteral("-rockridge"),
                                        QStringLiteral("off"), QStringLiteral("-indev"), image, QStringLiteral("-find"),
                                        QStringLiteral("/")});
    if (!p.waitForFinished(60000))
        return {};
    QStringList paths;
    // The output has one path in single quotes on each line. The line '/PDF' has 6 characters, and
    // mid(2, 3) leaves PDF; the root is '/' with 3 characters and is skipped.
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (line.size() > 3) // '/' itself
            paths.append(line.mid(2, line.size() - 3)); // '/name' quoted
    // Sorted because the order of the search is not the order of names; the caller compares with a
    // sorted list.
    paths.sort();
    return paths;
}

// Everything below dir without write permission, as on a disc, or writable again.
void setWritable(const QString& dir, bool writable)
{
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    // The iterator returns only what lies below dir, so dir itself is added by hand. Without it,
    // new files could still be created at the top level.
    QStringList paths{dir};
    while (it.hasNext())
        paths.append(it.next());
    const auto write = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther | QFileDevice::WriteUser;
    for (const QString& path : paths) {
        const QFileDevice::Permissions p = QFile::permissions(path);
        // Taking write permission away clears it for owner, group and others; giving it back
        // restores it for the owner only, which is enough to delete the tree afterwards.
        QFile::setPermissions(path, writable ? p | QFileDevice::WriteOwner | QFileDevice::WriteUser : p & ~write);
    }
}

} // namespace

// The demo and its image are made once in initTestCase() and only read by the cases, so no case
// may change them. Cases that need other files use a temporary directory of their own.
class DiscImageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A missing tool fails the run instead of skipping it, and since a failure in
        // initTestCase() stops Qt Test, none of the cases run then.
        if (QStandardPaths::findExecutable(QStringLiteral("xorriso")).isEmpty())
            QFAIL("xorriso is missing: make test installs it");
        // One demo and its image for the cases that need them: the demo takes a while to write.
        QVERIFY(work_.isValid());
        demo_ = work_.filePath(QStringLiteral("demo"));
        writeDemoCollection(demo_);
        // Names a disc must keep exactly as they are.
        write(demo_ + QStringLiteral("/DISKS/ISSUE01/lower case name.c"), "int main() {}\n");
        // This name has 10 + 80 + 4 = 94 characters, close to the 103 that heldNames() accepts,
        // and a first letter outside ASCII.
        write(demo_ + QString::fromUtf8("/DISKS/ISSUE01/Übersicht_") + QString(80, QLatin1Char('x')) + QStringLiteral(".txt"),
              "long\n");
        // Taken before the image is written, so that a later comparison also shows whether writing
        // the image changed the collection.
        demoBefore_ = tree(demo_);
        image_ = work_.filePath(QStringLiteral("kalmora.iso"));
        writeDiscImage(demo_, image_, QStringLiteral("KALMORA"));
    }

    void heldNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("held");
        QTest::newRow("plain") << "0007.PDF" << true;
        QTest::newRow("lower case and blanks") << "read me.txt" << true;
        QTest::newRow("non-ASCII") << QString::fromUtf8("Résumé_Ünïcode.txt") << true;
        // This row and the next fix the limit from both sides: 103 characters are held, 104 are
        // not.
        QTest::newRow("103 characters") << QString(103, QLatin1Char('a')) << true;
        QTest::newRow("104 characters") << QString(104, QLatin1Char('a')) << false;
        QTest::newRow("colon") << "a:b.txt" << false;
        QTest::newRow("question mark") << "why?.txt" << false;
        QTest::newRow("backslash") << "a\\b.txt" << false;
        QTest::newRow("semicolon") << "file;1" << false;
        QTest::newRow("control character") << "tab\there" << false;
    }
    void heldNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, held);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("DISKS/ISSUE01")));
        // The file is really created, so the file system under the temporary directory must itself
        // accept the names that the image refuses.
        write(dir.filePath(QStringLiteral("DISKS/ISSUE01/") + name), "x");
        // What lies in the leftover directory never goes onto the disc.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("$$TEMP")));
        // The colon would be refused anywhere else in the tree, so the rows with held names fail
        // if the leftover directory is looked at too.
        write(dir.filePath(QStringLiteral("$$TEMP/bad:name")), "x");
        const QStringList problems = namesTheImageCannotHold(dir.path());
        QCOMPARE(problems.isEmpty(), held);
        // A problem begins with the path relative to the collection, so that the user can find the
        // file.
        if (!held)
            QVERIFY2(problems.first().startsWith(QStringLiteral("DISKS/ISSUE01/")), qPrintable(problems.first()));
    }

    void volumeLabels_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "KALMORA" << true;
        // The limit is 32 characters: this row is the longest valid label and the next one is a
        // character too long.
        QTest::newRow("32 characters") << QString(32, QLatin1Char('K')) << true;
        QTest::newRow("33 characters") << QString(33, QLatin1Char('K')) << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "THE KALMORA" << false;
        // A leading hyphen is valid, so code that hands a label to a command line has to expect
        // one.
        QTest::newRow("option-like") << "-o" << true;
    }
    void volumeLabels()
    {
        QFETCH(QString, label);
        QFETCH(bool, valid);
        QCOMPARE(isValidVolumeLabel(label), valid);
    }

    void demoImageReadsBackAsTheCollection()
    {
        QTemporaryDir work;
        const QString& image = image_;
        const QMap<QString, QByteArray>& before = demoBefore_;
        // The collection must be the same as before the image was written from it.
        QCOMPARE(tree(demo_), before);
        // No partial file may remain beside the image once writing has succeeded.
        QVERIFY(!QFileInfo::exists(image + QStringLiteral(".part")));

        const QString back = work.filePath(QStringLiteral("back"));
        QVERIFY(extract(image, back));
        QMap<QString, QByteArray> expected;
        // Keys are relative paths, so the prefix matches the leftover directory at the top level
        // together with everything in it.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (!it.key().startsWith(kLeftoverDirName))
                expected.insert(it.key(), it.value());
        QVERIFY(before.size() > expected.size()); // the demo has a leftover directory
        QCOMPARE(tree(back), expected);
        QStringList names = expected.keys();
        names.sort();
        // The Joliet names must be complete too: a shortened or altered name, such as that of the
        // 94-character file, would show as a difference here.
        QCOMPARE(jolietPaths(image), names);
    }

    void runsFromItsDiscImage()
    {
        QTemporaryDir work;
        const QString disc = work.filePath(QStringLiteral("media/KALMORA"));
        QVERIFY(extract(image_, disc));
        setWritable(disc, false);
        // Declared after work, so it runs before work is destroyed; a temporary directory can't
        // delete files out of directories without write permission.
        auto restore = qScopeGuard([&] { setWritable(disc, true); });
        // Taken after the permissions are changed, so a difference at the end can only come from
        // the time the program ran.
        const QMap<QString, QByteArray> before = snapshotTree(disc);

        // Started from elsewhere: nothing may depend on the working directory.
        const QString elsewhere = work.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        const QString oldCurrent = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere));
        // Runs before the other two are undone, so the process no longer stands in a directory
        // that is about to be deleted.
        auto back = qScopeGuard([&] { QDir::setCurrent(oldCurrent); });

        // The fakes are declared before the program, so they are in place when it starts and
        // outlive it.
        FakeMessageBoxes boxes;
        FakeLauncher launcher;
        RunningProgram program;
        program.start(disc);
        MainWindow* form = program.started.mainWindow;
        QVERIFY(form && !program.started.failed());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        Query* articles = form->articleQuery();
        QVERIFY(articles->rowCount() > 100);
        QVERIFY(!program.child<QLineEdit>("EditTitle")->text().isEmpty());

        // View hands the reader the document's absolute name on the disc.
        program.child<QToolButton>("BtnView")->click();
        QCOMPARE(launcher.count(), 1);
        // The expected name is built from the fields of the current record, so the button must act
        // on the article being shown and pass an absolute path.
        const QString document = QDir(disc).filePath(
            QStringLiteral("PDF/") + documentName(articles->fieldText(field::ArticleType), articles->fieldInt(field::Issue),
                                                  articles->fieldInt(field::ArticleId)) + QStringLiteral(".PDF"));
        QVERIFY2(launcher.starts().first().arguments.contains(document),
                 qPrintable(launcher.starts().first().arguments.join(QLatin1Char(' '))));
        QVERIFY(QFileInfo(document).isFile());

        // Source opens the article's directory on the disc.
        while (articles->fieldText(field::Directory).isEmpty() || articles->fieldText(field::ArticleType) != "Article")
            program.child<QToolButton>("Next")->click();
        // The issue number is padded to two digits: issue 7 gives DISKS/ISSUE07/ followed by the
        // article's directory.
        const QString expected = QDir(disc).filePath(QStringLiteral("DISKS/ISSUE%1/%2")
                                                         .arg(articles->fieldInt(field::Issue), 2, 10, QLatin1Char('0'))
                                                         .arg(articles->fieldText(field::Directory)));
        QString shown;
        // Scheduled before the click, because the click does not return while the modal browser is
        // open. The timer fires in the browser's own event loop, waits until it is the active
        // window, notes its directory and closes it, which lets the click return.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<DiskFileBrowser*>(QApplication::activeModalWidget()));
            auto* browser = qobject_cast<DiskFileBrowser*>(QApplication::activeModalWidget());
            shown = browser->currentDirectory();
            browser->close();
        });
        program.child<QToolButton>("BtnSource")->click();
        // Canonical paths are compared because links or dots in the temporary path could make two
        // spellings of one directory differ.
        QCOMPARE(QDir(shown).canonicalPath(), QDir(expected).canonicalPath());

        // Stopped before the comparison, so that anything written on the way out counts as well.
        program.stop();
        // Nothing written, created or changed on the disc.
        QCOMPARE(snapshotTree(disc), before);
    }
    void refusals()
    {
        QTemporaryDir work;
        QVERIFY(QDir(work.path()).mkpath(QStringLiteral("c")));
        write(work.filePath(QStringLiteral("c/ARTICLE.DB")), "x");
        // Tells only whether an Error was thrown: a written image gives false and fails the check,
        // and any other exception ends the case.
        auto refused = [](const QString& dir, const QString& image, const QString& label) {
            try {
                writeDiscImage(dir, image, label);
            } catch (const Error&) {
                return true;
            }
            return false;
        };
        // Apart from the one fault it is about, each call gets acceptable arguments, so a refusal
        // points to that fault: a missing collection, a label with a blank, an image inside the
        // collection.
        QVERIFY(refused(work.filePath(QStringLiteral("missing")), work.filePath(QStringLiteral("a.iso")), QStringLiteral("K")));
        QVERIFY(refused(work.filePath(QStringLiteral("c")), work.filePath(QStringLiteral("a.iso")), QStringLiteral("A B")));
        // An image inside the collection would hold itself.
        QVERIFY(refused(work.filePath(QStringLiteral("c")), work.filePath(QStringLiteral("c/a.iso")), QStringLiteral("K")));
        // A refusal must come without creating the image file, in either place.
        QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("c/a.iso"))));
        QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("a.iso"))));
    }

private:
    QTemporaryDir work_;
    QString demo_;
    QString image_;
    // The demo's paths and digests from before the image was made; the expected contents of the
    // image are derived from it.
    QMap<QString, QByteArray> demoBefore_;
};

// Needs a full QApplication, because one case opens the program's main window and a modal dialog.
QTEST_MAIN(DiscImageTest)
#include "test_disc_image.moc"
