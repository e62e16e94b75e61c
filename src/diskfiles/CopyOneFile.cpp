#include "diskfiles/CopyOneFile.h"
#include "diskfiles/DiskFileList.h"
#include "platform/ByteWriter.h"
#include "platform/Error.h"
#include "platform/FileDescriptor.h"
#include "platform/FileNames.h"
#include "platform/SystemError.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vantry {
namespace {

constexpr size_t ChunkSize = 1024 * 1024;

[[noreturn]] void fail(const QString& format, const QString& name)
{
    throw Error(kind::File, format.arg(shownPath(name)));
}

[[noreturn]] void failWithReason(const QString& format, const QString& name, int err)
{
    throw fileError(format.arg(shownPath(name)), err);
}

// Removes the temporary file unless the copy got to the rename.
class TemporaryName {
public:
    explicit TemporaryName(QByteArray path) : path_(std::move(path)) {}
    ~TemporaryName()
    {
        if (!path_.isEmpty())
            ::unlink(path_.constData());
    }
    const QByteArray& path() const { return path_; }
    void release() { path_.clear(); }

private:
    QByteArray path_;
};

bool writeAll(int fd, const char* data, size_t size)
{
    ByteWriter& writer = ByteWriter::current();
    while (size > 0) {
        const ssize_t n = writer.write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// In-kernel copy where the file systems allow it; false (nothing copied) when the
// caller has to fall back to read and write.
bool copyInKernel(int in, int out, const QString& source, const QString& target)
{
    ByteWriter& writer = ByteWriter::current();
    bool any = false;
    for (;;) {
        const ssize_t n = writer.copyRange(in, out, ChunkSize);
        if (n == 0)
            return true;
        if (n > 0) {
            any = true;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (!any && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP
                     || errno == EPERM || errno == EBADF))
            return false;
        const int err = errno;
        if (err == EIO)
            failWithReason(QStringLiteral("Cannot read file %1"), source, err);
        failWithReason(QStringLiteral("Cannot write file %1"), target, err);
    }
}

void copyByReadWrite(int in, int out, const QString& source, const QString& target)
{
    std::vector<char> buffer(ChunkSize);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n == 0)
            return;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failWithReason(QStringLiteral("Cannot read file %1"), source, errno);
        }
        if (!writeAll(out, buffer.data(), size_t(n)))
            failWithReason(QStringLiteral("Cannot write file %1"), target, errno);
    }
}

// The file the copy really replaces: a symbolic link is written through, as an
// ordinary create would.
QString finalTarget(const QString& target, bool exists)
{
    if (!exists)
        return target;
    const QString canonical = QFileInfo(target).canonicalFilePath();
    return canonical.isEmpty() ? target : canonical;
}

// A source that changed while it was copied gave a copy of neither its old nor
// its new content (1.5 GB shrunk to 1,000 bytes left 551 MB).
void failIfChanged(int in, const struct stat& before, const QString& source)
{
    struct stat after {};
    if (::fstat(in, &after) != 0 || after.st_size != before.st_size || after.st_mtim.tv_sec != before.st_mtim.tv_sec
        || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec)
        fail(QStringLiteral("File %1 changed while it was copied; copy it again"), source);
}

// Copies `length` bytes from both files' current offsets, in the kernel where it can.
void copySpan(int in, int out, off_t length, const QString& source, const QString& target)
{
    ByteWriter& writer = ByteWriter::current();
    bool inKernel = true;
    std::vector<char> buffer;
    while (length > 0) {
        const size_t want = size_t(std::min<off_t>(length, off_t(ChunkSize)));
        ssize_t n = -1;
        if (inKernel) {
            n = writer.copyRange(in, out, want);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP
                          || errno == EPERM || errno == EBADF)) {
                inKernel = false; // nothing was copied by this call
                continue;
            }
            if (n < 0) {
                const int err = errno;
                if (err == EIO)
                    failWithReason(QStringLiteral("Cannot read file %1"), source, err);
                failWithReason(QStringLiteral("Cannot write file %1"), target, err);
            }
        } else {
            buffer.resize(ChunkSize);
            n = ::read(in, buffer.data(), want);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                failWithReason(QStringLiteral("Cannot read file %1"), source, errno);
            if (!writeAll(out, buffer.data(), size_t(n)))
                failWithReason(QStringLiteral("Cannot write file %1"), target, errno);
        }
        if (n == 0)
            return; // the source shrank: the check after the copy tells
        length -= n;
    }
}

// A source with holes keeps them: only its data is copied, each piece at its own
// offset, and the length set at the end (a 2 GB file of holes became 2 GB of
// zeros). False when the file system cannot tell where the data is.
bool copyKeepingHoles(int in, int out, off_t size, const QString& source, const QString& target)
{
    for (off_t data = 0;;) {
        data = ::lseek(in, data, SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            break; // only a hole from here on
        if (data < 0 && errno == EINVAL)
            return false;
        const off_t hole = data < 0 ? -1 : ::lseek(in, data, SEEK_HOLE);
        if (hole < 0 || ::lseek(in, data, SEEK_SET) != data)
            failWithReason(QStringLiteral("Cannot read file %1"), source, errno);
        if (::lseek(out, data, SEEK_SET) != data)
            failWithReason(QStringLiteral("Cannot write file %1"), target, errno);
        copySpan(in, out, hole - data, source, target);
        data = hole;
    }
    if (::ftruncate(out, size) != 0)
        failWithReason(QStringLiteral("Cannot write file %1"), target, errno);
    return true;
}

void copyBytes(int in, int out, const struct stat& sourceStat, const QString& source, const QString& target)
{
    // Fewer blocks than its size needs: the source has holes.
    if (off_t(sourceStat.st_blocks) * 512 < sourceStat.st_size
        && copyKeepingHoles(in, out, sourceStat.st_size, source, target))
        return;
    if (!copyInKernel(in, out, source, target)) {
        if (::lseek(in, 0, SEEK_SET) != 0 || ::lseek(out, 0, SEEK_SET) != 0 || ::ftruncate(out, 0) != 0)
            failWithReason(QStringLiteral("Cannot write file %1"), target, errno);
        copyByReadWrite(in, out, source, target);
    }
}

// The copy written over the target itself, for a directory in which no
// temporary file can be made. Unlike the staged copy, a failure part way
// leaves the target changed; the error says so by naming the target.
void copyInPlace(int in, const struct stat& sourceStat, const QByteArray& finalPath, const QString& source,
                 const QString& target)
{
    FileDescriptor out(::open(finalPath.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (!out.valid())
        fail(QStringLiteral("Cannot create file %1"), target);
    copyBytes(in, out.get(), sourceStat, source, target);
    failIfChanged(in, sourceStat, source);
    const struct timespec times[2] = {{0, UTIME_NOW}, sourceStat.st_mtim};
    if (::futimens(out.get(), times) != 0)
        failWithReason(QStringLiteral("Cannot set the date of file %1"), target, errno);
    if (::fsync(out.get()) != 0 || !out.close())
        failWithReason(QStringLiteral("Cannot write file %1"), target, errno);
}

void syncDirectory(const QByteArray& dir)
{
    FileDescriptor fd(::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        ::fsync(fd.get());
}

} // namespace

struct CopyBatch::Staged {
    QByteArray tempPath;
    QByteArray finalPath;
    QByteArray dirPath;
    QString target;
};

CopyBatch::CopyBatch() = default;

CopyBatch::~CopyBatch()
{
    for (const Staged& staged : staged_)
        ::unlink(staged.tempPath.constData());
}

void CopyBatch::add(const QString& source, const QString& target)
{
    const QByteArray sourcePath = fileNameBytes(source);
    FileDescriptor in(::open(sourcePath.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat sourceStat {};
    if (!in.valid() || ::fstat(in.get(), &sourceStat) != 0 || !S_ISREG(sourceStat.st_mode))
        fail(QStringLiteral("Cannot open file %1"), source);

    struct stat targetStat {};
    const bool targetExists = ::stat(fileNameBytes(target).constData(), &targetStat) == 0;
    if (targetExists
        && ((targetStat.st_dev == sourceStat.st_dev && targetStat.st_ino == sourceStat.st_ino)
            || !S_ISREG(targetStat.st_mode)))
        fail(QStringLiteral("Cannot create file %1"), target);

    // Replacing means writing: a target the user may not write stays as it is,
    // though the directory would let a new file take its name.
    if (targetExists && ::access(fileNameBytes(target).constData(), W_OK) != 0)
        fail(QStringLiteral("Cannot create file %1"), target);

    const QFileInfo finalInfo(finalTarget(target, targetExists));
    const QByteArray finalPath = fileNameBytes(finalInfo.absoluteFilePath());
    const QByteArray dirPath = fileNameBytes(finalInfo.absolutePath());

    // A new copy gets the source's permissions less the umask but stays writable for its
    // owner (files from a read-only disc are meant to be edited); a replaced one keeps its own.
    const mode_t mode = targetExists ? (targetStat.st_mode & 0777) : (sourceStat.st_mode & 0777);
    FileDescriptor out;
    QByteArray tempPath;
    for (int attempt = 0; attempt < 100 && !out.valid(); ++attempt) {
        tempPath = dirPath + "/." + fileNameBytes(finalInfo.fileName()) + '.'
                   + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        out.reset(::open(tempPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode | S_IWUSR));
        if (!out.valid() && errno != EEXIST)
            break;
    }
    if (!out.valid()) {
        // A directory that lets no new file be made still lets its writable files
        // be replaced: the copy is written over the target itself.
        if (targetExists && (errno == EACCES || errno == EPERM)) {
            copyInPlace(in.get(), sourceStat, finalPath, source, target);
            return;
        }
        fail(QStringLiteral("Cannot create file %1"), target);
    }
    TemporaryName temporary(tempPath);

    copyBytes(in.get(), out.get(), sourceStat, source, target);

    failIfChanged(in.get(), sourceStat, source);
    if (targetExists)
        ::fchmod(out.get(), mode);
    const struct timespec times[2] = {{0, UTIME_NOW}, sourceStat.st_mtim};
    if (::futimens(out.get(), times) != 0)
        failWithReason(QStringLiteral("Cannot set the date of file %1"), target, errno);
    if (!out.close())
        failWithReason(QStringLiteral("Cannot write file %1"), target, errno);
    staged_.push_back({tempPath, finalPath, dirPath, target});
    temporary.release();
}

void CopyBatch::commit()
{
    if (staged_.empty())
        return;
    // One flush of the target file system puts every staged copy on disk before any
    // of them replaces its target.
    {
        FileDescriptor dir(::open(staged_.front().dirPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!dir.valid() || ::syncfs(dir.get()) != 0) {
            for (const Staged& staged : staged_) {
                FileDescriptor file(::open(staged.tempPath.constData(), O_RDONLY | O_CLOEXEC));
                if (!file.valid() || ::fsync(file.get()) != 0)
                    failWithReason(QStringLiteral("Cannot write file %1"), staged.target, errno);
            }
        }
    }
    QList<QByteArray> dirs;
    while (!staged_.empty()) {
        const Staged staged = staged_.front();
        if (::rename(staged.tempPath.constData(), staged.finalPath.constData()) != 0)
            failWithReason(QStringLiteral("Cannot create file %1"), staged.target, errno);
        staged_.erase(staged_.begin());
        if (!dirs.contains(staged.dirPath))
            dirs.append(staged.dirPath);
    }
    for (const QByteArray& dir : dirs)
        syncDirectory(dir);
}

void copyOneFile(const QString& source, const QString& target)
{
    CopyBatch batch;
    batch.add(source, target);
    batch.commit();
}

int copyFiles(const QStringList& sources, const QString& targetDir)
{
    int count = 0;
    CopyBatch batch; // one flush to disk for all the files, not one each
    for (const QString& source : sources) {
        try {
            batch.add(source, joinDirectory(targetDir, QFileInfo(source).fileName()));
        } catch (const Error& failure) {
            // The files before the failing one are copied, as when each is copied on
            // its own; a failure of that is reported with the first, not dropped.
            try {
                batch.commit();
            } catch (const Error& commitFailure) {
                throw Error(failure.kind(), failure.message() + QStringLiteral(". Also: ") + commitFailure.message());
            }
            throw;
        } catch (...) {
            try {
                batch.commit();
            } catch (...) {
            }
            throw;
        }
        ++count;
    }
    batch.commit();
    return count;
}

} // namespace vantry
