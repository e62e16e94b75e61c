// Faults of the system around the program: a file size limit while copying, a
// target directory without write access, unreadable files and directories, a
// FIFO in the leftover tree, an unreadable settings file, a missing PDF reader.
// Cases that need file permissions run in a child process as the user nobody
// when the tests run as root (root reads and writes everything).
#include "TestFiles.h"
#include "BadCollections.h"
#include "FakeMessageBoxes.h"
#include "widgets/LeftoverRemoval.h"
#include "browser/DocumentLaunch.h"
#include "core/Settings.h"
#include "diskfiles/CopyOneFile.h"
#include "platform/Error.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantry;
using namespace vantry::testing;

namespace {

QString copyError(const QString& source, const QString& target)
{
    try {
        copyOneFile(source, target);
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

// The directory given by the parent in a child, else a fresh one.
struct WorkDir {
    WorkDir() : path(isChildTest() ? childValue("VANTRY_FAULT_DIR") : QDir(temp.path()).absolutePath()) {}
    QString file(const QString& name) const { return path + QLatin1Char('/') + name; }
    QTemporaryDir temp;
    QString path;
};

// Runs the calling test function again as nobody on `dir` when this process is
// root; returns false when the caller is to go on itself (not root, or the child).
bool ranAsOtherUser(const char* function, const QString& dir)
{
    if (isChildTest() || ::geteuid() != 0)
        return false;
    openForOtherUsers(dir);
    QProcessEnvironment env;
    env.insert("VANTRY_FAULT_DIR", dir);
    QString output;
    const int code = runChildTest(QString::fromLatin1(function), env, true, &output);
    if (code == -1 && output.contains("setpriv"))
        QTest::qSkip("running as root and setpriv cannot switch to another user here", __FILE__, __LINE__);
    else if (code != 0)
        QTest::qFail(qPrintable(QStringLiteral("the child as nobody failed:\n") + output), __FILE__, __LINE__);
    return true;
}

} // namespace

class TestFaults : public QObject {
    Q_OBJECT

private slots:

    // RLIMIT_FSIZE with SIGXFSZ ignored makes every write past the limit fail
    // with EFBIG, as a full disk fails with ENOSPC. The limit holds for the whole
    // process, so the copy runs in a child of its own.
    void copyBeyondTheFileSizeLimit_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("existing target") << true;
        QTest::newRow("no target") << false;
    }
    void copyBeyondTheFileSizeLimit()
    {
        QFETCH(bool, targetExists);
        WorkDir dir;
        const QString source = dir.file("BIG.DAT"), target = dir.file("out/BIG.DAT");
        if (!isChildTest()) {
            QVERIFY(QDir().mkpath(dir.file("out")));
            write(source, QByteArray(3 * 1024 * 1024, 'b'));
            if (targetExists)
                write(target, "the old target");
            QProcessEnvironment env;
            env.insert("VANTRY_FAULT_DIR", dir.path);
            QString output;
            const int code = runChildTest(QStringLiteral("copyBeyondTheFileSizeLimit:")
                                              + (targetExists ? "existing target" : "no target"),
                                          env, false, &output);
            QVERIFY2(code == 0, qPrintable(output));
            QCOMPARE(QDir(dir.file("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     targetExists ? QStringList{"BIG.DAT"} : QStringList{});
            if (targetExists) {
                QFile f(target);
                QVERIFY(f.open(QIODevice::ReadOnly));
                QCOMPARE(f.readAll(), QByteArray("the old target"));
            }
            return;
        }
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {1024 * 1024, 1024 * 1024};
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        const QString message = copyError(source, target);
        QVERIFY2(message.startsWith("Cannot write file " + target), qPrintable(message));
        QVERIFY2(message.contains(QString::fromLocal8Bit(strerror(EFBIG))), qPrintable(message));
    }

    void copyWhereADirectoryIsAFile()
    {
        WorkDir dir;
        write(dir.file("GRID.PAS"), "program grid;");
        write(dir.file("plain"), "a file, not a directory");
        const QString target = dir.file("plain/GRID.PAS");
        QCOMPARE(copyError(dir.file("GRID.PAS"), target), "Cannot create file " + target);
        QCOMPARE(QDir(dir.path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"GRID.PAS", "plain"}));
    }

    // A directory the user may not write to: nothing is created there, an existing
    // file keeps its content.
    void copyIntoADirectoryWithoutWriteAccess()
    {
        WorkDir dir;
        if (!isChildTest()) {
            write(dir.file("GRID.PAS"), "program grid;");
            QVERIFY(QDir().mkpath(dir.file("locked")));
            write(dir.file("locked/GRID.PAS"), "kept");
            QFile::setPermissions(dir.file("locked"), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther
                                                          | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
        }
        if (ranAsOtherUser("copyIntoADirectoryWithoutWriteAccess", dir.path)) {
            QCOMPARE(QDir(dir.file("locked")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList{"GRID.PAS"});
            return;
        }
        QCOMPARE(copyError(dir.file("GRID.PAS"), dir.file("locked/GRID.PAS")), "Cannot create file " + dir.file("locked/GRID.PAS"));
        QCOMPARE(copyError(dir.file("GRID.PAS"), dir.file("locked/NEW.PAS")), "Cannot create file " + dir.file("locked/NEW.PAS"));
        QFile kept(dir.file("locked/GRID.PAS"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("kept"));
    }

    // Replacing keeps its meaning: a target its user may not write is refused and
    // kept; a writable one is replaced even where the directory takes no new file.
    void copyKeepsTheMeaningOfReplace()
    {
        WorkDir dir;
        if (!isChildTest()) {
            write(dir.file("GRID.PAS"), "new");
            QVERIFY(QDir().mkpath(dir.file("locked")));
            QVERIFY(QDir().mkpath(dir.file("open")));
            write(dir.file("locked/GRID.PAS"), "old");
            write(dir.file("open/GRID.PAS"), "protected");
            if (::geteuid() == 0)
                giveToNobody(dir.path);
            QFile::setPermissions(dir.file("locked"), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther
                                                          | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
            QFile::setPermissions(dir.file("open/GRID.PAS"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        }
        if (!ranAsOtherUser("copyKeepsTheMeaningOfReplace", dir.path)) {
            QCOMPARE(copyError(dir.file("GRID.PAS"), dir.file("locked/GRID.PAS")), QString());
            QCOMPARE(copyError(dir.file("GRID.PAS"), dir.file("open/GRID.PAS")),
                     "Cannot create file " + dir.file("open/GRID.PAS"));
            if (isChildTest())
                return;
        }
        QFile replaced(dir.file("locked/GRID.PAS")), kept(dir.file("open/GRID.PAS"));
        QVERIFY(replaced.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly));
        QCOMPARE(replaced.readAll(), QByteArray("new"));
        QCOMPARE(kept.readAll(), QByteArray("protected"));
        QCOMPARE(QDir(dir.file("locked")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"GRID.PAS"});
    }

    void copyFromAnUnreadableFile()
    {
        WorkDir dir;
        if (!isChildTest()) {
            write(dir.file("SECRET.PAS"), "unreadable");
            QFile::setPermissions(dir.file("SECRET.PAS"), {});
            QVERIFY(QDir().mkpath(dir.file("out")));
            ::chmod(QFile::encodeName(dir.file("out")).constData(), 0777);
        }
        if (ranAsOtherUser("copyFromAnUnreadableFile", dir.path)) {
            QCOMPARE(QDir(dir.file("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
            return;
        }
        QCOMPARE(copyError(dir.file("SECRET.PAS"), dir.file("out/SECRET.PAS")), "Cannot open file " + dir.file("SECRET.PAS"));
    }

    // An unreadable subdirectory stops the removal with the one warning; what the
    // search reached before it is gone.
    void leftoverWithAnUnreadableSubdirectory()
    {
        WorkDir dir;
        const QString leftover = dir.file("$$TEMP");
        if (!isChildTest()) {
            QVERIFY(QDir().mkpath(leftover + "/closed"));
            write(leftover + "/closed/inside", "x");
            write(dir.file("vantrycd.ini"), "[Vantry]\n");
            if (::geteuid() == 0)
                giveToNobody(leftover);
            QFile::setPermissions(leftover + "/closed", {});
        }
        if (ranAsOtherUser("leftoverWithAnUnreadableSubdirectory", dir.path)) {
            QVERIFY(QFileInfo::exists(leftover + "/closed"));
            ::chmod(QFile::encodeName(leftover + "/closed").constData(), 0700);
            QVERIFY(QFileInfo::exists(leftover + "/closed/inside"));
            return;
        }
        FakeMessageBoxes boxes;
        boxes.expect(BoxKind::Warning);
        removeLeftoverAtStartup(dir.path + "/");
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, BoxKind::Warning);
        QCOMPARE(boxes.last().text, leftoverWarningText(dir.path + "/"));
        QVERIFY(QFileInfo::exists(leftover + "/closed"));
        if (!isChildTest())
            ::chmod(QFile::encodeName(leftover + "/closed").constData(), 0700);
    }

    // A FIFO is removed as an entry: nothing opens it, so nothing waits for a writer.
    void leftoverWithAFifo()
    {
        WorkDir dir;
        const QString leftover = dir.file("$$TEMP");
        QVERIFY(QDir().mkpath(leftover + "/sub"));
        QCOMPARE(::mkfifo(QFile::encodeName(leftover + "/pipe").constData(), 0600), 0);
        QCOMPARE(::mkfifo(QFile::encodeName(leftover + "/sub/pipe").constData(), 0600), 0);
        FakeMessageBoxes boxes;
        removeLeftoverAtStartup(dir.path + "/");
        QVERIFY(!QFileInfo::exists(leftover));
    }

    // A settings file that exists but cannot be read: the buttons appear (the file
    // exists) and every value takes its default, as for a file without the section.
    void unreadableSettingsFile()
    {
        WorkDir dir;
        if (!isChildTest()) {
            write(dir.file("vantrycd.ini"), "[Vantry]\nLastIssue=30\nPdfFiles=/pdf/\n");
            QFile::setPermissions(dir.file("vantrycd.ini"), {});
        }
        if (ranAsOtherUser("unreadableSettingsFile", dir.path))
            return;
        QVERIFY(settingsFilePresent(dir.path + "/"));
        const Settings v = readSettings(dir.path + "/");
        QCOMPARE(v.lastIssue, 12);
        QCOMPARE(v.pdfFiles, QStringLiteral("C:\\QVRCOLL\\PDF\\"));
        QCOMPARE(v.acrobat, QStringLiteral("C:\\ACROREAD\\ACROREAD.EXE"));
    }

    void settingsFileThatIsADirectory()
    {
        WorkDir dir;
        QVERIFY(QDir().mkpath(dir.file("vantrycd.ini")));
        QVERIFY(!settingsFilePresent(dir.path + "/"));
    }

    // The real launcher on a reader that is not there and no desktop opener on
    // the PATH: the error message, nothing started.
    void missingPdfReader()
    {
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", "/nonexistent/vantry-test");
        const auto restorePath = qScopeGuard([&path] { qputenv("PATH", path); });
        Settings v;
        v.acrobat = QStringLiteral("/nonexistent/vantry-test/acroread");
        v.pdfFiles = QStringLiteral("/nonexistent/pdf/");
        v.lastIssue = 12;
        FakeMessageBoxes boxes;
        boxes.expect(BoxKind::Error);
        viewArticleDocument(v, QStringLiteral("Article"), 3, 7);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, BoxKind::Error);
        QCOMPARE(boxes.last().text, unableToLaunchText(v.acrobat, v.pdfFiles + QStringLiteral("0007.PDF")));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    boundEveryTestFunction(120000);
    TestFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_faults.moc"
