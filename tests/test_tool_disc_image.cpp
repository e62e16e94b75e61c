// `image` and `check` through the built tool on entries a disc cannot carry as
// they are, on the tool's own leftovers, and with xorriso interrupted: what is
// refused is named, nothing is written for it, and xorriso never outlives the tool.
#include "BuiltTool.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace vantry::testing;

namespace {

// Puts one awkward entry into a small collection and compares what `check` and `image` say about
// it, their exit status and whether an image appears. A second group puts a script in the place of
// xorriso, ends the tool with a signal and watches the script's process and the .part file. Both
// start from collection(), which needs the CSV files that initTestCase writes; running() reads
// /proc to see whether a process is still at work.
const QByteArray ArticleHeader =
    "Article ID,Article Type,Directory,Title,Author 1,Author 2,Author 3,Issue #,Page Number,Summary\n";

// Still running: neither gone nor a zombie waiting for its new parent to reap it.
bool running(pid_t pid)
{
    const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
    // The process name stands in parentheses and may hold spaces or a parenthesis itself, so the
    // last one is looked for; the state letter is two places on. In "42 (sleep) S 1" the
    // parenthesis is at 9 and the S at 11. With no bytes read the index is -1 and the answer is
    // false.
    const qsizetype close = stat.lastIndexOf(')');
    return close > 0 && close + 2 < stat.size() && stat[close + 2] != 'Z' && stat[close + 2] != 'X';
}

} // namespace

class ToolDiscImageTest : public QObject {
    Q_OBJECT

    QTemporaryDir work_;
    QString csv(const QString& name) const { return work_.filePath(name); }

    // A small collection of three tables and a DISKS tree.
    QString collection(const QString& name) const
    {
        const QString dir = work_.filePath(name);
        const ToolRun run = runBuiltTool({"build", "--articles", csv("articles.csv"), "--authors", csv("authors.csv"),
                                          "--keywords", csv("keywords.csv"), dir});
        // A failed build is only printed here, and the path is returned all the same.
        if (run.status != 0)
            qWarning("%s", qPrintable(run.err));
        // The tree agrees with the one article row, which has directory GRIDS in issue 1. The
        // collection must have nothing to report by itself, because the row with an inner link
        // expects `check` to end with 0.
        QDir().mkpath(dir + "/DISKS/ISSUE01/GRIDS");
        write(dir + "/DISKS/ISSUE01/GRIDS/GRID.PAS", "program Grid;\n");
        return dir;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(work_.isValid());
        write(csv("articles.csv"), ArticleHeader + "1,Article,GRIDS,Grids,1,0,0,1,4,s\n");
        write(csv("authors.csv"), "AUTHOR ID,NAME,Bio & E-mail address\n1,Ann,\n");
        write(csv("keywords.csv"), "Article ID,Keyword\n1,Grid\n");
    }

    void entries_data()
    {
        // A QString could not carry the lone 0xe9 byte: decoding it as UTF-8 would put a
        // replacement character in its place.
        QTest::addColumn<QByteArray>("entry"); // below DISKS/ISSUE01, as bytes
        QTest::addColumn<QString>("kind");  // how it is made
        QTest::addColumn<QString>("finding");
        QTest::addColumn<bool>("imageWritten");
        // Four names of 30 letters and three slashes are 123 characters. With /DISKS/ISSUE01/ in
        // front they are 138, at two bytes each in Joliet the 276 of the message. The directory is
        // already over 240, so the finding names it and not the f.txt inside.
        const QString deep = QStringList(4, QString(30, QLatin1Char('d'))).join('/');
        const QByteArray deepBytes = deep.toUtf8();
        QTest::newRow("name not UTF-8") << QByteArray("caf\xe9.txt") << "file" << "DISKS/ISSUE01/caf\\xe9.txt: a name that is not UTF-8" << false;
        QTest::newRow("path over 240 bytes in Joliet")
            << deepBytes + "/f.txt" << "file" << "DISKS/ISSUE01/" + deep + ": a path of 276 bytes in Joliet, over its 240" << false;
        QTest::newRow("link to /etc") << QByteArray("etc") << "link:/etc" << "DISKS/ISSUE01/etc: a symbolic link to /etc, outside the collection" << false;
        QTest::newRow("link to /etc/passwd") << QByteArray("pw") << "link:/etc/passwd" << "DISKS/ISSUE01/pw: a symbolic link to /etc/passwd, outside the collection" << false;
        // From DISKS/ISSUE01 two steps up reach the collection's top and the third leaves it.
        QTest::newRow("relative link climbing out")
            << QByteArray("up") << "link:../../../../x" << "DISKS/ISSUE01/up: a symbolic link to ../../../../x, outside the collection" << false;
        QTest::newRow("FIFO") << QByteArray("pipe") << "fifo" << "DISKS/ISSUE01/pipe: a FIFO (a disc holds files, directories and links)" << false;
        QTest::newRow("socket") << QByteArray("sock") << "socket" << "DISKS/ISSUE01/sock: a socket (a disc holds files, directories and links)" << false;
        // The ../../ leads back to the collection's top, where staging directories are made; the
        // finding names the directory, not the table in it.
        QTest::newRow("staging directory of a killed build") << QByteArray("../../.vantry-build-AbCdEf/ARTICLE.DB") << "file"
                                                             << ".vantry-build-AbCdEf" << false;
        QTest::newRow("part file") << QByteArray("../../TEXT.DB.part") << "file" << "TEXT.DB.part" << false;
        QTest::newRow("link within the collection") << QByteArray("same") << "link:GRIDS/GRID.PAS"
                                                    << "DISKS/ISSUE01/same: a symbolic link (Rock Ridge keeps it" << true;
    }

    void entries()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, kind);
        QFETCH(QString, finding);
        QFETCH(bool, imageWritten);
        // Each row has its own collection, named by its tag. A slash in the tag separates
        // directories: the collection of "link to /etc/passwd" lies inside that of "link to /etc",
        // an earlier row.
        const QString dir = collection(QTest::currentDataTag());
        const QByteArray path = QFile::encodeName(dir) + "/DISKS/ISSUE01/" + entry;
        // Needed for the deep path and the staging directory, whose parents do not exist yet. The
        // byte that is not UTF-8 is in the last part, which absolutePath() drops, so decoding does
        // no harm.
        QVERIFY(QDir().mkpath(QFileInfo(QFile::decodeName(path)).absolutePath()));
        if (kind == "file") {
            const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0600);
            QVERIFY(fd >= 0);
            ::close(fd);
        } else if (kind.startsWith("link:")) {
            QVERIFY(::symlink(kind.mid(5).toUtf8().constData(), path.constData()) == 0);
        } else if (kind == "fifo") {
            QVERIFY(::mkfifo(path.constData(), 0600) == 0);
        } else if (kind == "socket") {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // Strictly less, so that at least one zero byte of the cleared address remains after
            // the copied path.
            QVERIFY(size_t(path.size()) < sizeof address.sun_path);
            std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
            // bind() creates the entry in the file system, and it stays there after the descriptor
            // is closed.
            QVERIFY(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
            ::close(fd);
        }
        const ToolRun check = runBuiltTool({"check", dir});
        // The inner link is listed as well but leaves the status at 0: a finding in the output
        // does not by itself make `check` fail.
        QCOMPARE(check.status, imageWritten ? 0 : 1);
        QVERIFY2(check.out.contains(dir + "/" + finding), qPrintable(check.out));

        const QString image = work_.filePath(QString(QTest::currentDataTag()) + ".iso");
        const ToolRun run = runBuiltTool({"image", dir, image});
        QCOMPARE(run.status, imageWritten ? 0 : 1);
        QVERIFY2(run.out.contains(finding), qPrintable(run.out));
        if (imageWritten) // the warning xorriso gives for it is shown too
            QVERIFY2(run.err.contains("vantry-collection: xorriso: libisofs: WARNING : Cannot add /DISKS/ISSUE01/same to Joliet tree"),
                     qPrintable(run.err));
        QCOMPARE(QFileInfo::exists(image), imageWritten);
        QVERIFY(!QFileInfo::exists(image + ".part"));
    }

    void xorrisoEndsWithTheTool_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGKILL") << int(SIGKILL);
    }

    // xorriso stands in as a script that starts the image and then waits to be ended.
    void xorrisoEndsWithTheTool()
    {
        QFETCH(int, signal);
        const QString dir = collection(QStringLiteral("interrupted-%1").arg(signal));
        const QString bin = work_.filePath(QStringLiteral("bin-%1").arg(signal));
        const QString marker = bin + "/started";
        QVERIFY(QDir().mkpath(bin));
        // The script takes the word after -outdev as its output and writes that file before the
        // marker, so once the marker is complete the part file exists. exec keeps the process
        // number, so the $$ it wrote is that of the sleep.
        write(bin + "/xorriso", "#!/bin/sh\n"
                                "while [ $# -gt 0 ]; do [ \"$1\" = -outdev ] && out=$2; shift; done\n"
                                "echo part of an image > \"$out\"\n"
                                "echo $$ > \"$XORRISO_STARTED\"\n"
                                "exec sleep 600\n");
        QVERIFY(QFile::setPermissions(bin + "/xorriso", QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const QString image = work_.filePath(QStringLiteral("interrupted-%1.iso").arg(signal));

        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", bin + ":" + env.value("PATH"));
        env.insert("XORRISO_STARTED", marker);
        tool.setProcessEnvironment(env);
        tool.start(builtToolPath(), {"image", dir, image});
        QVERIFY(tool.waitForStarted());
        // The shell creates the marker before echo fills it; waiting for the line end avoids
        // reading an empty or cut number.
        QTRY_VERIFY_WITH_TIMEOUT(readAll(marker).endsWith('\n'), 30000);
        const pid_t xorriso = readAll(marker).trimmed().toInt();
        QVERIFY(xorriso > 0 && running(xorriso));
        QVERIFY(QFileInfo::exists(image + ".part"));
        ::kill(pid_t(tool.processId()), signal);
        QVERIFY(tool.waitForFinished(30000));
        // The tool has to die of the signal and not turn it into an ordinary exit; exitCode() then
        // holds the signal's number, 15 for SIGTERM.
        QCOMPARE(tool.exitStatus(), QProcess::CrashExit);
        QCOMPARE(tool.exitCode(), signal);
        QTRY_VERIFY_WITH_TIMEOUT(!running(xorriso), 30000);
        QVERIFY(!QFileInfo::exists(image));
        // The handler removes the part file; after a kill -9 the next run does.
        QCOMPARE(QFileInfo::exists(image + ".part"), signal == SIGKILL);
        // The changed PATH was set for the first process only, so this run does not meet the
        // waiting script.
        const ToolRun again = runBuiltTool({"image", dir, image});
        QCOMPARE(again.status, 0);
        QVERIFY(QFileInfo(image).size() > 0);
        QVERIFY(!QFileInfo::exists(image + ".part"));
    }
};

QTEST_GUILESS_MAIN(ToolDiscImageTest)
#include "test_tool_disc_image.moc"
