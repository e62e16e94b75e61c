/*
 * Exercises how the program finds its own directory, its help file and the collection to open,
 * using real files and symbolic links in temporary directories. A path here may hold bytes that
 * are not UTF-8, so names must go from bytes to QString and back without loss, and the resulting
 * path must still open the file. The later tests lead findCollection through its fallbacks by
 * replacing functions in CollectionSources and queueing answers in the fakes. The remembered
 * collection is not reset between tests, so each test that calls findCollection sets or remembers
 * its own last one.
 */
#include "app/ProgramCommandLine.h"
#include "app/StartupCollection.h"
#include "app/StartupPlaces.h"
#include "platform/FileNames.h"
#include "FakeDialogs.h"
#include "FakeMessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantry;
using vantry::testing::FakeDialogs;
using vantry::testing::FakeMessageBoxes;

namespace {

// A directory "lat\xE4n" (Latin-1, no UTF-8) below `root`, holding one file.
QByteArray makeLatinDirectory(const QString& root)
{
    // The byte E4 is appended after encodeName, because U+00E4 in a QString would be encoded as
    // the two bytes C3 A4 and give a valid UTF-8 name.
    const QByteArray dir = QFile::encodeName(root) + "/lat\xE4n";
    if (::mkdir(dir.constData(), 0700) != 0)
        return {};
    const int fd = ::open((dir + "/ARTICLE.DB").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, "table", 5) != 5)
        return {};
    ::close(fd);
    return dir;
}

QByteArray fileContent(const QString& path)
{
    QFile f(path);
    // The marker keeps a failed open distinct from an empty file when a comparison fails.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<cannot open>");
}

// The ARTICLE.DB stays empty: its presence is enough for findCollection to accept the directory.
void makeCollection(const QString& dir)
{
    QVERIFY(QDir().mkpath(dir));
    QFile f(dir + "/ARTICLE.DB");
    QVERIFY(f.open(QIODevice::WriteOnly));
}

} // namespace

class TestStartupPlaces : public QObject {
    Q_OBJECT

private slots:
    // Runs before the other slots, so that settings located through XDG_CONFIG_HOME go to the
    // temporary directory and not to the user's own.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path())); }

    void namesKeepTheirBytes_data()
    {
        // "raw" is true where the bytes are not valid UTF-8, so that plain decoding would lose
        // them.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("raw");
        QTest::newRow("ASCII") << QByteArray("GRID.PAS") << false;
        QTest::newRow("UTF-8") << QByteArray("CAF\xC3\x89.TXT") << false;
        QTest::newRow("Latin-1") << QByteArray("CAF\xC9.TXT") << true;
        // E2 announces three bytes, but the name ends after two.
        QTest::newRow("cut sequence at the end") << QByteArray("a\xE2\x82") << true;
        // C0 AF would decode to 2F, the slash, in two bytes where one is enough. The literal is
        // split because "b" is a hex digit and would otherwise join the escape.
        QTest::newRow("overlong slash") << QByteArray("a\xC0\xAF" "b") << true;
        // ED A0 80 would decode to U+D800, half of a surrogate pair, which UTF-8 excludes.
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << true;
        // F4 90 80 80 would decode to 110000 hex, one past the last code point.
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << true;
        // U+1F4C0 takes a surrogate pair in a QString, and a proper pair must not be mistaken for
        // raw bytes.
        QTest::newRow("four-byte UTF-8") << QByteArray("\xF0\x9F\x93\x80.PAS") << false;
        // In ascending order no lead byte is followed by a continuation byte (BF comes before C0),
        // so none of the 128 bytes belongs to a valid sequence.
        QTest::newRow("every high byte") << [] {
            QByteArray all;
            for (int b = 0x80; b <= 0xFF; ++b)
                all += char(b);
            return all;
        }() << true;
    }
    void namesKeepTheirBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, raw);
        const QString name = fileNameFromBytes(bytes);
        QCOMPARE(fileNameBytes(name), bytes);
        QCOMPARE(holdsRawBytes(name), raw);
        // The shown form is for display only: it must be free of raw bytes even where the name
        // holds some.
        QVERIFY(!holdsRawBytes(shownFileName(name)));
        if (!raw)
            QCOMPARE(name, QString::fromUtf8(bytes));
    }

    // Started as lat\xE4n/vantry, the program took the working directory's collection.
    void programDirectoryWhoseNameIsNotUtf8()
    {
        QTemporaryDir root;
        const QByteArray dir = makeLatinDirectory(root.path());
        QVERIFY(!dir.isEmpty());
        const QByteArray link = QFile::encodeName(root.path()) + "/exe";
        // No file named vantry is created, so the link dangles and the directory has to come from
        // the link's target alone.
        QVERIFY(::symlink((dir + "/vantry").constData(), link.constData()) == 0);

        const DirectoryPlace place = programDirectory(link);
        QVERIFY2(place.found(), qPrintable(place.problem));
        QVERIFY(place.path.endsWith('/'));
        QCOMPARE(fileContent(place.path + "ARTICLE.DB"), QByteArray("table"));
        QVERIFY(holdsCollection(place.path));
        QCOMPARE(pathBytes(place.path + "ARTICLE.DB"), dir + "/ARTICLE.DB");
        QCOMPARE(shownPath(place.path), QFile::decodeName(dir) + '/');
        // The byte C9 is shown as the replacement character U+FFFD, while the slash inside the
        // name still separates directories.
        QCOMPARE(shownPath(place.path + fileNameFromBytes("DISKS/CAF\xC9.TXT")), QFile::decodeName(dir) + "/DISKS/CAF\uFFFD.TXT");
        // An empty or relative path would resolve against the working directory.
        QVERIFY(QDir(place.path).absolutePath() != QDir::currentPath());
    }

    void programDirectoryThatCannotBeKnown()
    {
        QTemporaryDir root;
        const DirectoryPlace missing = programDirectory(QFile::encodeName(root.filePath("no-such-link")));
        QVERIFY(!missing.found());
        QVERIFY(missing.path.isEmpty());
        QVERIFY2(missing.problem.startsWith("cannot find the program's own directory: "), qPrintable(missing.problem));

        // This link can be read, but its relative target does not say which directory it starts
        // from, so it counts as not found.
        const QByteArray link = QFile::encodeName(root.path()) + "/exe";
        QVERIFY(::symlink("relative/vantry", link.constData()) == 0);
        QVERIFY(!programDirectory(link).found());
    }

    // Linux appends " (deleted)" to the target of a process's exe link once the file is unlinked,
    // as happens when an update replaces it. The directory before the last slash still holds.
    void replacedExecutableKeepsItsDirectory()
    {
        QTemporaryDir root;
        const QByteArray link = QFile::encodeName(root.path()) + "/exe";
        QVERIFY(::symlink((QFile::encodeName(root.path()) + "/vantry (deleted)").constData(), link.constData()) == 0);
        QCOMPARE(programDirectory(link).path, root.path() + '/');
    }

    void helpFileBesideTheProgramOrInstalled()
    {
        QTemporaryDir root;
        const QString bin = root.filePath("usr/bin/");
        const QString share = root.filePath("usr/share/vantry/");
        QVERIFY(QDir().mkpath(bin) && QDir().mkpath(share));
        QCOMPARE(helpFileDirectory(bin, "VANTRY.HLP"), bin); // in neither: named beside the program
        // The temporary QFile creates an empty file and closes it at the end of the statement.
        // With the file only in share, that directory is the answer; once bin has one too, bin
        // wins again.
        QFile(share + "VANTRY.HLP").open(QIODevice::WriteOnly);
        QCOMPARE(helpFileDirectory(bin, "VANTRY.HLP"), QDir(share).canonicalPath() + '/');
        QFile(bin + "VANTRY.HLP").open(QIODevice::WriteOnly);
        QCOMPARE(helpFileDirectory(bin, "VANTRY.HLP"), bin);
    }

    void collectionNamedOnTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("directories");
        QTest::newRow("none") << QStringList{} << QStringList{};
        // $QWKZ is dropped only as the first argument. In second place, or after "--", it is a
        // directory like any other.
        QTest::newRow("the switch alone") << QStringList{"$QWKZ"} << QStringList{};
        QTest::newRow("switch and directory") << QStringList{"$QWKZ", "/media/disc"} << QStringList{"/media/disc"};
        QTest::newRow("directory named $QWKZ second") << QStringList{"/d", "$QWKZ"} << QStringList{"/d", "$QWKZ"};
        QTest::newRow("options are no directory") << QStringList{"--help", "-x", "disc"} << QStringList{"disc"};
        QTest::newRow("after -- every one") << QStringList{"--", "-odd", "$QWKZ"} << QStringList{"-odd", "$QWKZ"};
    }
    void collectionNamedOnTheCommandLine()
    {
        QFETCH(QStringList, arguments);
        QTEST(collectionArguments(arguments), "directories");
    }

    void commandLineBytesKept()
    {
        char program[] = "vantry";
        char latin[] = "lat\xE4n";
        char* argv[] = {program, latin, nullptr};
        // The program's name is left out, so index 0 is the first real argument. Its byte E4 must
        // survive the way through QString.
        QCOMPARE(fileNameBytes(processArguments(2, argv).value(0)), QByteArray("lat\xE4n"));
    }

    // With no collection beside the program: the last one opened, else the one mounted, else the user's choice.
    void lastCollectionFirst()
    {
        QTemporaryDir root;
        makeCollection(root.filePath("last"));
        makeCollection(root.filePath("disc"));
        rememberCollection(root.filePath("last"));
        QCOMPARE(lastCollection().value_or("<none>"), QFile::encodeName(root.filePath("last")));
        // sources.last keeps its default here, which has to lead to the collection just
        // remembered, although a mounted disc is on offer too.
        CollectionSources sources;
        sources.mounted = [&] { return QStringList{root.filePath("disc")}; };
        QCOMPARE(findCollection(sources), root.filePath("last") + '/');
    }

    void mountedDiscWhenTheLastIsGone()
    {
        QTemporaryDir root;
        makeCollection(root.filePath("disc"));
        CollectionSources sources;
        // "ejected" is never created, so the remembered path leads nowhere and the single mounted
        // disc is taken without asking.
        sources.last = [&] { return std::optional<QByteArray>(QFile::encodeName(root.filePath("ejected"))); };
        sources.mounted = [&] { return QStringList{root.filePath("disc")}; };
        QCOMPARE(findCollection(sources), root.filePath("disc") + '/');
    }

    void chosenWhenNoneIsFound()
    {
        QTemporaryDir root;
        makeCollection(root.filePath("copy"));
        QVERIFY(QDir().mkpath(root.filePath("empty")));
        CollectionSources sources;
        sources.last = [] { return std::nullopt; };
        // Two discs: which one is the user's to say.
        sources.mounted = [&] { return QStringList{root.filePath("copy"), root.filePath("empty")}; };
        // The fakes and their answers must be ready before findCollection, which shows the boxes
        // and dialogs within the one call. Expected course: the information box, "empty" chosen
        // and refused with a warning, then "copy" chosen and accepted.
        FakeMessageBoxes boxes;
        FakeDialogs dialogs;
        boxes.expect(BoxKind::Information, noCollectionFoundText());
        boxes.expect(BoxKind::Warning, notACollectionText(root.filePath("empty")));
        dialogs.queueDirectory(root.filePath("empty"));
        dialogs.queueDirectory(root.filePath("copy"));
        QCOMPARE(findCollection(sources), root.filePath("copy") + '/');
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(dialogs.directoryRequests().size(), 2);
        // The second dialog opens where the refused choice was made.
        QCOMPARE(dialogs.directoryRequests().at(1).startDirectory, root.filePath("empty"));
    }

    void cancelledChoiceOpensNothing()
    {
        CollectionSources sources;
        sources.last = [] { return std::nullopt; };
        sources.mounted = [] { return QStringList{}; };
        FakeMessageBoxes boxes;
        FakeDialogs dialogs;
        boxes.expect(BoxKind::Information);
        // The empty string stands for a cancelled dialog: findCollection returns empty without
        // asking again.
        dialogs.queueDirectory(QString());
        QCOMPARE(findCollection(sources), QString());
        QVERIFY(noCollectionFoundText().contains("vantry DIR"));
    }

    void rememberedCollectionWithItsBytes()
    {
        QTemporaryDir root;
        const QByteArray dir = makeLatinDirectory(root.path());
        const DirectoryPlace place = reachableDirectory(dir);
        QVERIFY(place.found());
        rememberCollection(place.path);
        // The trailing slash comes from place.path; rememberCollection keeps the path as given,
        // and lastCollectionFirst gets its own back without one.
        QCOMPARE(lastCollection().value_or("<none>"), dir + '/');
        CollectionSources sources;
        sources.mounted = [] { return QStringList{}; };
        QCOMPARE(fileContent(findCollection(sources) + "ARTICLE.DB"), QByteArray("table"));
    }

private:
    // Lives as long as the test object, so the directory named in XDG_CONFIG_HOME exists for every
    // test.
    QTemporaryDir config_;
};

QTEST_MAIN(TestStartupPlaces)
#include "test_startup_places.moc"
