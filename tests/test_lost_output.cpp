// Output that never arrives, as a shell user meets it: the built programs with
// standard output on /dev/full, closed, in a file that cannot grow, and on a
// full file system. Each must say so once on standard error and fail.
#include "collection/CollectionWriter.h"
#include "collection/DemoCollection.h"
#include "TextCollection.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace vantry;

namespace {

// Empty when the variable is not set; initTestCase() stops the run in that case.
QString binaryDir() { return qEnvironmentVariable("VANTRY_TEST_BINARY_DIR"); }

// Where the program's standard output goes. Only with Pipe does it come back in Finished::out.
enum class Sink { Pipe, DevFull, Closed, LimitedFile };

// The status stays -1 when the program did not start, ran out of time or crashed, so it never
// equals the 0 or 1 that a test expects.
struct Finished {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// `fileLimit`: the largest file the program may write (RLIMIT_FSIZE), for LimitedFile.
Finished runBuilt(const QStringList& command, Sink sink, const QString& outFile = {}, rlim_t fileLimit = 0)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without both display variables the runs of `vantry` must manage with no screen, and give the
    // same output on a desktop as on a build machine.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(env);
    switch (sink) {
    case Sink::Pipe: break;
    case Sink::DevFull: process.setStandardOutputFile(QStringLiteral("/dev/full")); break;
    // The modifier runs in the child after the fork and before the program starts, so the program
    // finds descriptor 1 already closed.
    case Sink::Closed: process.setChildProcessModifier([] { ::close(1); }); break;
    case Sink::LimitedFile:
        process.setStandardOutputFile(outFile, QIODevice::Truncate);
        process.setChildProcessModifier([fileLimit] {
            // Soft and hard limit are the same. Both the limit and the ignored signal stay in
            // force when the child turns into the program.
            const struct rlimit limit{fileLimit, fileLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            // The write past the limit fails with EFBIG instead of ending the process.
            ::signal(SIGXFSZ, SIG_IGN);
        });
        break;
    }
    QStringList arguments = command.mid(1);
    process.start(QDir(binaryDir()).filePath(command.first()), arguments);
    Finished result;
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) {
        // Killed and waited for, so that no process is still running when QProcess is destroyed.
        // The result goes back with status -1.
        process.kill();
        process.waitForFinished(5000);
        return result;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        result.status = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// Maps each file's path to its content, hidden files included, so comparing two snapshots shows
// added, removed and changed files. A file that cannot be opened is left out.
QMap<QString, QByteArray> snapshot(const QString& dir)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.insert(file.fileName(), file.readAll());
    }
    return files;
}

// The one line a lost output gives, without Qt's start-up chatter.
QByteArrayList errorLines(const QByteArray& err)
{
    QByteArrayList lines;
    for (const QByteArray& line : err.split('\n'))
        if (!line.isEmpty() && !line.startsWith("QStandardPaths:"))
            lines << line;
    return lines;
}

} // namespace

class TestLostOutput : public QObject {
    Q_OBJECT

    QTemporaryDir collection_;
    QTemporaryDir texts_;

private slots:
    // Runs once: both collections are shared by all rows. The `text` command works on the same
    // directory as the later `find` row, and a failure here shows the program's own error text.
    void initTestCase()
    {
        QVERIFY2(!binaryDir().isEmpty(), "VANTRY_TEST_BINARY_DIR is not set (run through ctest)");
        QVERIFY(collection_.isValid() && texts_.isValid());
        writeCollection(collection_.path(), demoCollectionData());
        testing::writeTextCollection(texts_.path(), {{1, "Article", "Grids in Pascal", 1, {"grid grid pascal unit"}},
                                                     {2, "Tip", "A grid tip", 2, {"another grid"}}});
        const Finished text = runBuilt({"vantry-collection", "text", texts_.path()}, Sink::Pipe);
        QVERIFY2(text.status == 0, text.err.constData());
    }

    void everyOutputIsChecked_data()
    {
        QTest::addColumn<QStringList>("command");
        const QString dir = collection_.path();
        const QString tool = QStringLiteral("vantry-collection");
        QTest::newRow("cite") << QStringList{tool, "cite", dir};
        QTest::newRow("cite ris") << QStringList{tool, "cite", "--format", "ris", dir};
        QTest::newRow("cite bibtex") << QStringList{tool, "cite", "--format", "bibtex", dir};
        QTest::newRow("cite of one issue") << QStringList{tool, "cite", "--issue", "3", dir};
        QTest::newRow("query") << QStringList{tool, "query", dir};
        QTest::newRow("check") << QStringList{tool, "check", dir};
        QTest::newRow("check --json") << QStringList{tool, "check", "--json", dir};
        QTest::newRow("find") << QStringList{tool, "find", texts_.path(), "grid"};
        QTest::newRow("tool --help") << QStringList{tool, "--help"};
        QTest::newRow("tool --version") << QStringList{tool, "--version"};
        QTest::newRow("cite --help") << QStringList{tool, "cite", "--help"};
        QTest::newRow("program --help") << QStringList{"vantry", "--help"};
        QTest::newRow("program --version") << QStringList{"vantry", "--version"};
    }
    void everyOutputIsChecked()
    {
        QFETCH(QStringList, command);
        // The same command with a working output first: it proves that the command succeeds, and
        // its size sets the limit for the file that cannot grow.
        const Finished whole = runBuilt(command, Sink::Pipe);
        QCOMPARE(whole.status, 0);
        // Two bytes are the least for which half is at least one byte and still less than the
        // whole.
        QVERIFY(whole.out.size() >= 2);
        const QByteArray program = command.first().toUtf8();
        const auto before = snapshot(collection_.path());

        QTemporaryDir outDir;
        const QString outFile = outDir.filePath(QStringLiteral("out.txt"));
        struct Way {
            const char* name;
            Sink sink;
            const char* reason;
        };
        // The reasons are the system's texts for ENOSPC, EBADF and EFBIG, one for each way of
        // losing the output.
        for (const Way& way : {Way{"/dev/full", Sink::DevFull, "No space left on device"},
                               Way{"closed", Sink::Closed, "Bad file descriptor"},
                               Way{"a file that cannot grow", Sink::LimitedFile, "File too large"}}) {
            // For 101 bytes of output the limit is 50. The file name and the limit have an effect
            // only with LimitedFile.
            const Finished lost = runBuilt(command, way.sink, outFile, rlim_t(whole.out.size() / 2));
            const QByteArrayList lines = errorLines(lost.err);
            QVERIFY2(lost.status == 1, qPrintable(QStringLiteral("%1: status %2").arg(way.name).arg(lost.status)));
            QVERIFY2(lines.size() == 1 && lines.first() == program + ": write error: " + way.reason,
                     qPrintable(QStringLiteral("%1: %2").arg(way.name, QString::fromUtf8(lost.err))));
            if (way.sink == Sink::LimitedFile) {
                QFile written(outFile);
                QVERIFY(written.open(QIODevice::ReadOnly));
                // What did fit must be the exact beginning of the full output, with nothing left
                // out or put in between.
                QCOMPARE(written.readAll(), whole.out.left(whole.out.size() / 2));
            }
        }
        // A closed standard output never lets a table take its place.
        QVERIFY(snapshot(collection_.path()) == before);
    }

    // The case as it was met: a bibliography written onto a small file system
    // that fills up part way. A mount needs a mount namespace of its own.
    void fullFileSystem()
    {
        QTemporaryDir mountPoint;
        QVERIFY(mountPoint.isValid());
        const QString tool = QDir(binaryDir()).filePath(QStringLiteral("vantry-collection"));
        QProcess process;
        // The words after the script become its parameters: "sh" is $0, then the mount point, the
        // tool and the collection. Passed this way, the paths need no quoting of their own. The
        // tool's status is saved before wc replaces $?, and the size is read inside the script
        // because the mount is gone once the namespace ends.
        process.start(QStringLiteral("unshare"),
                      {"--mount", "--map-root-user", "sh", "-c",
                       "mount -t tmpfs -o size=64k vantry-test \"$1\" || exit 99\n"
                       "\"$2\" cite --format bibtex \"$3\" > \"$1/refs.bib\"\n"
                       "status=$?\n"
                       "echo \"size $(wc -c < \"$1/refs.bib\")\"\n"
                       "exit $status",
                       "sh", mountPoint.path(), tool, collection_.path()});
        QVERIFY(process.waitForFinished(60000));
        const QByteArray err = process.readAllStandardError();
        const QByteArray out = process.readAllStandardOutput();
        // 99 is the script's own sign that the mount failed. It is checked first, so that this is
        // not reported as a wrong status of the tool.
        QVERIFY2(process.exitCode() != 99, qPrintable("no tmpfs could be mounted: " + err));
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(errorLines(err), QByteArrayList{"vantry-collection: write error: No space left on device"});
        // mid(5) skips "size ". The file can hold no more than the 65,536 bytes of the file
        // system, which shows that the output did go onto the small mount.
        QVERIFY2(out.startsWith("size ") && out.mid(5).trimmed().toInt() <= 64 * 1024, out.constData());
    }
};

QTEST_MAIN(TestLostOutput)
#include "test_lost_output.moc"
