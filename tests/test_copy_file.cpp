/*
 * Runs copyOneFile, copyFiles and CopyBatch on real files and checks content, modification time,
 * holes, refusals and what is left behind after a failure. A case starts from empty src and dst
 * directories, prepares its files there, copies, and then usually lists dst with hidden entries,
 * so that a stray temporary file fails it. Write failures and changes in the middle of a copy are
 * provoked through ByteWriter::install, which sets one writer shared by the whole process. An
 * installed writer therefore has to be taken out again before its object dies, or the next case
 * would write through it.
 */
#include "FailingWrites.h"
#include "TestFiles.h"
#include "diskfiles/CopyOneFile.h"
#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <utility>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantry;
using vantry::testing::FailingWrites;
using vantry::testing::readAll;
using vantry::testing::write;

namespace {

struct timespec mtimeOf(const QString& name)
{
    // Zeroed because the result of stat is ignored: for a missing file the time is then 0, which
    // matches none of the times the cases expect.
    struct stat st {};
    ::stat(QFile::encodeName(name).constData(), &st);
    return st.st_mtim;
}

void setMtime(const QString& name, time_t seconds, long nanoseconds)
{
    // The first entry is the access time, the second the modification time; the call wants both.
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(name).constData(), times, 0), 0);
}

// The i / 251 term keeps the bytes from repeating every 256, so a chunk written at the wrong
// offset shows. Byte 0 is 0, byte 256 is (1792 + 7 * 0 + 1) & 0xFF = 1, and the byte at 1 MB is
// 4177 & 0xFF = 81.
QByteArray pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// Linux shows the open descriptors of the process as links in this directory. Listing it takes a
// descriptor too, so only the difference between two calls means anything.
int openDescriptors() { return int(QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size()); }

// Returns an empty string when the copy succeeds, so a case that expects a message also fails if
// nothing was thrown. Exceptions other than Error pass through.
QString errorOf(const QString& source, const QString& target)
{
    try {
        copyOneFile(source, target);
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

// Does what the system does, after running `before` once at the first call.
class WriterWithHook final : public ByteWriter {
public:
    // The object is the installed writer from here until its destructor runs, so it must live as
    // long as the copy it watches.
    explicit WriterWithHook(std::function<void()> before) : before_(std::move(before)) { ByteWriter::install(this); }
    // Installs nullptr and not an earlier writer, so two of these must not be nested.
    ~WriterWithHook() override { ByteWriter::install(nullptr); }
    ssize_t write(int fd, const void* data, size_t size) override
    {
        // Both overrides call the hook first, so it fires before any byte is copied, whichever of
        // the two the copy code uses.
        hook();
        return ::write(fd, data, size);
    }
    ssize_t copyRange(int in, int out, size_t size) override
    {
        hook();
        // With null offsets the call reads and writes at the descriptors' own positions and moves
        // them on, just as write() does, so the two can follow each other on the same files.
        return ::copy_file_range(in, nullptr, out, nullptr, size, 0);
    }

private:
    void hook()
    {
        // The exchange empties before_ before the function runs, so later calls, even one made
        // from inside the function, find nothing to do.
        if (before_)
            std::exchange(before_, nullptr)();
    }
    std::function<void()> before_;
};

} // namespace

// Qt Test calls init() before each case and each data row, so the rows share dir_ but none of its
// contents.
class TestCopyFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // The same file name in src and in dst. Neither file exists when a case begins; the case
    // creates what it needs.
    QString src_, dst_;

    QString in(const QString& sub, const QString& name) const { return dir_.path() + '/' + sub + '/' + name; }
    // Every file in the target directory: a temporary file left behind shows here.
    QStringList targetEntries() const
    {
        // Hidden is needed because staged copies have names that begin with a dot. The entries
        // come sorted by name, so they can be compared with a fixed list.
        return QDir(dir_.path() + "/dst").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void init()
    {
        QVERIFY(dir_.isValid());
        // This takes away the temporary directory itself as well; mkpath then makes it again
        // together with src and dst.
        QDir(dir_.path()).removeRecursively();
        QVERIFY(QDir().mkpath(dir_.path() + "/src"));
        QVERIFY(QDir().mkpath(dir_.path() + "/dst"));
        src_ = in("src", "GRID.PAS");
        dst_ = in("dst", "GRID.PAS");
    }

    void copiesContentAndTime_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("readWriteOnly");
        QTest::newRow("empty") << 0 << false;
        QTest::newRow("small") << 100 << false;
        // The 17 bytes beyond 3 MB leave a last piece that is not a round size, so a copy that
        // handles full chunks only would lose the end.
        QTest::newRow("several chunks") << 3 * 1024 * 1024 + 17 << false;
        QTest::newRow("several chunks, read and write") << 3 * 1024 * 1024 + 17 << true;
    }
    void copiesContentAndTime()
    {
        QFETCH(int, size);
        QFETCH(bool, readWriteOnly);
        const QByteArray content = pattern(size);
        write(src_, content);
        setMtime(src_, 1000000000, 123456789);
        // Optional, so that the writer is installed only for the rows that ask for it and then
        // stays until the case returns. Its limit is one byte more than the source has, for
        // instance 3145746 for 3145745 bytes.
        std::optional<FailingWrites> plainWrites;
        if (readWriteOnly)
            plainWrites.emplace(qint64(size) + 1); // forces the plain path, never reached

        copyOneFile(src_, dst_);

        QCOMPARE(readAll(dst_), content);
        QCOMPARE(mtimeOf(dst_).tv_sec, time_t(1000000000));
        // Compared apart from the seconds, so a copy that keeps whole seconds only fails. The file
        // system under the temporary directory must store nanoseconds.
        QCOMPARE(mtimeOf(dst_).tv_nsec, 123456789L);
        QCOMPARE(targetEntries(), QStringList{"GRID.PAS"});
    }

    // Holes stay holes where the file system keeps them (2 GB of holes became 2 GB of zeros).
    void keepsTheHolesOfASparseSource_data()
    {
        QTest::addColumn<QList<qint64>>("pieces"); // offsets of 100 KB pieces of data
        QTest::addColumn<bool>("readWriteOnly");
        const qint64 mb = 1024 * 1024;
        // The last piece ends 100 KB after 31 MB and the file is 32 MB long, so this row ends in a
        // hole too: the copy must set the length and not just stop after the last data.
        QTest::newRow("data between holes") << QList<qint64>{0, 8 * mb, 31 * mb} << false;
        QTest::newRow("data between holes, read and write") << QList<qint64>{0, 8 * mb, 31 * mb} << true;
        QTest::newRow("a hole first and last") << QList<qint64>{12 * mb} << false;
        QTest::newRow("only a hole") << QList<qint64>{} << false;
    }
    void keepsTheHolesOfASparseSource()
    {
        QFETCH(QList<qint64>, pieces);
        QFETCH(bool, readWriteOnly);
        const qint64 size = 32 * 1024 * 1024;
        {
            // The block closes the file, and so flushes what Qt has buffered, before the time is
            // set; a later write would change the time again.
            QFile f(src_);
            // Growing a file by resize writes no data, so the whole length starts as one hole and
            // only the pieces below take up blocks.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(size));
            for (qint64 offset : pieces)
                QVERIFY(f.seek(offset) && f.write(pattern(100 * 1024)) == 100 * 1024);
        }
        setMtime(src_, 1000000000, 0);
        const auto bytesOnDisk = [](const QString& name) {
            struct stat st {};
            ::stat(QFile::encodeName(name).constData(), &st);
            // st_blocks counts units of 512 bytes, whatever block size the file system uses.
            return qint64(st.st_blocks) * 512;
        };
        if (bytesOnDisk(src_) >= size)
            QSKIP("this file system keeps no holes");
        std::optional<FailingWrites> plainWrites;
        if (readWriteOnly)
            plainWrites.emplace(size + 1); // forces the plain path, never reached

        copyOneFile(src_, dst_);

        QCOMPARE(readAll(dst_), readAll(src_));
        // The allowance of 1 MB covers file systems that allot blocks differently. Three pieces
        // are 307200 bytes of data, so a copy with its holes filled, at 32 MB, is still far beyond
        // the limit.
        QVERIFY2(bytesOnDisk(dst_) <= bytesOnDisk(src_) + 1024 * 1024,
                 qPrintable(QStringLiteral("%1 bytes on disk for %2 of data").arg(bytesOnDisk(dst_)).arg(pieces.size() * 100 * 1024)));
        QCOMPARE(mtimeOf(dst_).tv_sec, time_t(1000000000));
    }

    void overwritesAnExistingTarget()
    {
        write(src_, "new content");
        write(dst_, "an older and longer content of the target");
        copyOneFile(src_, dst_);
        // The old target has 41 bytes and the new content 11, so a copy that overwrites without
        // cutting the file off would leave 30 old bytes at the end.
        QCOMPARE(readAll(dst_), QByteArray("new content"));
        QCOMPARE(targetEntries(), QStringList{"GRID.PAS"});
    }

    void writesThroughASymbolicLinkTarget()
    {
        write(src_, "new");
        const QString other = in("dst", "OTHER.PAS");
        write(other, "old");
        QVERIFY(QFile::link(other, dst_));
        copyOneFile(src_, dst_);
        QCOMPARE(readAll(other), QByteArray("new"));
        // Renaming a finished copy onto the link's own name would replace the link by a plain
        // file, so both are checked: the content reached OTHER.PAS and the link is still there.
        QVERIFY(QFileInfo(dst_).isSymLink());
    }

    // The rows reach one file by different routes, so comparing path strings is not enough. For
    // the hard link even resolved paths differ; only the identity of the file itself tells.
    void refusesTheSourceItself_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("same name") << "same";
        QTest::newRow("other spelling") << "spelling";
        QTest::newRow("hard link") << "hard";
        QTest::newRow("symbolic link") << "symbolic";
        QTest::newRow("symbolic link to the directory") << "dirlink";
    }
    void refusesTheSourceItself()
    {
        QFETCH(QString, how);
        const QByteArray content = pattern(5000);
        write(src_, content);
        setMtime(src_, 1234567890, 5);
        QString target;
        if (how == "same") {
            target = src_;
        } else if (how == "spelling") {
            target = dir_.path() + "/dst/../src/./GRID.PAS";
        } else if (how == "hard") {
            target = dst_;
            // The system call is used because QFile::link makes symbolic links on Unix.
            QCOMPARE(::link(QFile::encodeName(src_).constData(), QFile::encodeName(dst_).constData()), 0);
        } else if (how == "symbolic") {
            target = dst_;
            QVERIFY(QFile::link(src_, dst_));
        } else {
            QVERIFY(QFile::link(dir_.path() + "/src", dir_.path() + "/dst/alias"));
            target = dir_.path() + "/dst/alias/GRID.PAS";
        }

        // The message must name the target as the caller spelled it, not the path it resolves to.
        QCOMPARE(errorOf(src_, target), "Cannot create file " + target);
        QCOMPARE(readAll(src_), content);
        QCOMPARE(mtimeOf(src_).tv_sec, time_t(1234567890));
        // In some rows the target lies in src, so a temporary file made beside it would show up
        // here.
        QCOMPARE(QDir(dir_.path() + "/src").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"GRID.PAS"});
    }

    void reportsWhatCannotBeOpenedOrCreated()
    {
        // The source does not exist yet, because init() left src empty.
        QCOMPARE(errorOf(src_, dst_), "Cannot open file " + src_);
        write(src_, "x");
        const QString missingDir = dir_.path() + "/nowhere/GRID.PAS";
        QCOMPARE(errorOf(src_, missingDir), "Cannot create file " + missingDir);
        // Linux lets a directory be opened for reading, so a successful open alone does not prove
        // that the source is a file.
        QCOMPARE(errorOf(dir_.path() + "/src", dst_), "Cannot open file " + dir_.path() + "/src");
        QVERIFY(QDir().mkpath(dst_));
        QCOMPARE(errorOf(src_, dst_), "Cannot create file " + dst_);
    }

    void aFailedCopyLeavesTheTargetAsItWas_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("existing target") << true;
        QTest::newRow("no target") << false;
    }
    void aFailedCopyLeavesTheTargetAsItWas()
    {
        QFETCH(bool, targetExists);
        write(src_, pattern(2 * 1024 * 1024));
        if (targetExists) {
            write(dst_, "the old target");
            setMtime(dst_, 999, 0);
        }
        // The limit lies inside the 2 MB source, so the failure comes when part of the data is
        // already written and there is something to clean up.
        FailingWrites failing(1024 * 1024 + 10);

        const int descriptors = openDescriptors();
        const QString message = errorOf(src_, dst_);

        // Only the start and the end of the message are fixed; the end must carry the text for
        // EIO.
        QVERIFY2(message.startsWith("Cannot write file " + dst_), qPrintable(message));
        QVERIFY2(message.endsWith(" (" + qt_error_string(EIO) + ")"), qPrintable(message)); // the system's reason
        QCOMPARE(openDescriptors(), descriptors);
        if (targetExists) {
            QCOMPARE(readAll(dst_), QByteArray("the old target"));
            QCOMPARE(mtimeOf(dst_).tv_sec, time_t(999));
            QCOMPARE(targetEntries(), QStringList{"GRID.PAS"});
        } else {
            QCOMPARE(targetEntries(), QStringList{});
        }
    }

    // A source that changes while it is copied fails, and the old target stays.
    void aSourceChangedDuringTheCopyFails()
    {
        write(src_, pattern(3 * 1024 * 1024));
        write(dst_, "the old target");
        // The source has 3 MB when the copy begins and 1000 bytes from just before the first
        // write, so the change falls between opening the source and finishing the target.
        WriterWithHook shrink([this] { QVERIFY(::truncate(QFile::encodeName(src_).constData(), 1000) == 0); });
        QCOMPARE(errorOf(src_, dst_), "File " + src_ + " changed while it was copied; copy it again");
        QCOMPARE(readAll(dst_), QByteArray("the old target"));
        QCOMPARE(targetEntries(), QStringList{"GRID.PAS"});
    }

    // The files before a failing one are committed; when that fails too, both are told.
    void aFailedCommitIsReportedWithTheFailure()
    {
        write(in("src", "A.PAS"), "first");
        write(in("src", "B.PAS"), "second");
        QVERIFY(QDir().mkpath(dir_.path() + "/dst"));
        // Writing B: A's staged copy goes (so it cannot be renamed in), then B fails.
        struct : ByteWriter {
            QString dst;
            ssize_t write(int fd, const void* data, size_t size) override { return fail(fd) ? -1 : ::write(fd, data, size); }
            ssize_t copyRange(int in, int out, size_t size) override
            {
                return fail(out) ? -1 : ::copy_file_range(in, nullptr, out, nullptr, size, 0);
            }
            bool fail(int fd)
            {
                // The link in /proc/self/fd leads to the path of the open file. This relies on the
                // staged copy having the target's name within its own; writes for A.PAS do not
                // match and go through.
                if (!QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd)).contains("B.PAS"))
                    return false;
                for (const QString& name : QDir(dst).entryList(QDir::Hidden | QDir::Files))
                    if (name.startsWith(".A.PAS"))
                        QFile::remove(dst + '/' + name);
                // Set last, because listing the directory and removing files can change errno
                // themselves.
                errno = EIO;
                return true;
            }
        } writer;
        writer.dst = dir_.path() + "/dst";
        ByteWriter::install(&writer);
        QString message;
        try {
            copyFiles({in("src", "A.PAS"), in("src", "B.PAS")}, dir_.path() + "/dst");
        } catch (const Error& e) {
            message = e.message();
        }
        // Comes before the checks: a failing QVERIFY2 returns at once and would leave a pointer to
        // the dead local writer installed.
        ByteWriter::install(nullptr);
        // The failure of B has to come first and the failed commit of A after it, so that the
        // cause is not hidden by its consequence.
        QVERIFY2(message.startsWith("Cannot read file " + in("src", "B.PAS")), qPrintable(message));
        QVERIFY2(message.contains(". Also: Cannot create file " + in("dst", "A.PAS")), qPrintable(message));
        QCOMPARE(targetEntries(), QStringList{});
    }

    // Several files flushed together: what was added before a failure is copied
    // on commit, what was not committed leaves nothing behind.
    void aBatchCommitsWhatWasAdded()
    {
        write(in("src", "A.PAS"), "first");
        write(in("src", "B.PAS"), "second");
        write(in("dst", "A.PAS"), "old first");
        {
            CopyBatch batch;
            batch.add(in("src", "A.PAS"), in("dst", "A.PAS"));
            QCOMPARE(readAll(in("dst", "A.PAS")), QByteArray("old first")); // not yet replaced
            // The failed add must leave the batch usable, with A still staged for the commit that
            // follows.
            QVERIFY_THROWS_EXCEPTION(Error, batch.add(in("src", "MISSING.PAS"), in("dst", "MISSING.PAS")));
            batch.commit();
        }
        QCOMPARE(readAll(in("dst", "A.PAS")), QByteArray("first"));
        QCOMPARE(targetEntries(), QStringList{"A.PAS"});
        {
            // The end of this block destroys the batch without a commit, and the staged copy of B
            // has to go with it.
            CopyBatch abandoned;
            abandoned.add(in("src", "B.PAS"), in("dst", "B.PAS"));
        }
        QCOMPARE(targetEntries(), QStringList{"A.PAS"});
    }

    // The browser's Copy: each source into the target directory under its own name.
    void copiesSeveralFilesIntoADirectory()
    {
        write(in("src", "A.PAS"), "first");
        write(in("src", "B.PAS"), "second");
        write(in("dst", "B.PAS"), "old second");
        // The result is the number of files copied; an empty list gives 0 and is no error.
        QCOMPARE(copyFiles({in("src", "A.PAS"), in("src", "B.PAS")}, dir_.path() + "/dst"), 2);
        QCOMPARE(readAll(in("dst", "A.PAS")), QByteArray("first"));
        QCOMPARE(readAll(in("dst", "B.PAS")), QByteArray("second"));
        QCOMPARE(targetEntries(), (QStringList{"A.PAS", "B.PAS"}));
        QCOMPARE(copyFiles({}, dir_.path() + "/dst"), 0);
    }

    // A failure stops the copy there: the files before it are copied, the later ones not.
    void aFailingFileStopsTheCopyAfterTheOnesBefore()
    {
        write(in("src", "A.PAS"), "first");
        // C.PAS exists and could be copied, so its absence from dst shows that the copy stopped at
        // the missing file.
        write(in("src", "C.PAS"), "third");
        const int descriptors = openDescriptors();
        QString message;
        try {
            copyFiles({in("src", "A.PAS"), in("src", "MISSING.PAS"), in("src", "C.PAS")}, dir_.path() + "/dst/");
        } catch (const Error& e) {
            message = e.message();
        }
        // The whole message is compared, so nothing may follow it when the commit of A succeeds.
        // The directory was passed with a trailing slash here, which must not matter.
        QCOMPARE(message, "Cannot open file " + in("src", "MISSING.PAS"));
        QCOMPARE(readAll(in("dst", "A.PAS")), QByteArray("first"));
        QCOMPARE(targetEntries(), QStringList{"A.PAS"});
        QCOMPARE(openDescriptors(), descriptors);
    }
};

// Runs with a QCoreApplication only, so these cases need no display.
QTEST_GUILESS_MAIN(TestCopyFile)
#include "test_copy_file.moc"
