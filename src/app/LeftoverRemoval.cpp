/*
 * Removes a leftover directory tree at start-up, depth first, and turns any failure into a
 * warning. The path is split into a parent, which is opened, and a name; from there each step
 * works on a name relative to an open directory. RemoveTree and DeleteEntry call each other for
 * nested directories, and a directory is removed only after its entries are gone. The file system
 * of the parent is looked up once and passed down as the boundary that each opened directory is
 * compared with. Errors travel up as exceptions, so the first one ends the walk.
 */
#include "app/LeftoverRemoval.h"
#include "core/NameInAnyCase.h"
#include "platform/Error.h"
#include "platform/FileDescriptor.h"
#include "platform/MessageBoxes.h"
#include "platform/ProgramCursor.h"
#include "platform/SystemError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// The walk goes through directory descriptors only, never through path
// strings, so that a link placed in the tree, even while it is being removed,
// is removed as a link and never leads outside it.

namespace vantry {
namespace {

[[noreturn]] void fail(const QString& what, const QString& path, int error)
{
    throw fileError(what + QLatin1Char(' ') + path, error);
}

// Owns the descriptor it reads once it is open.
class DirectoryStream {
public:
    explicit DirectoryStream(DIR* dir) : dir_(dir) {}
    ~DirectoryStream()
    {
        if (dir_)
            ::closedir(dir_);
    }
    DirectoryStream(const DirectoryStream&) = delete;
    DirectoryStream& operator=(const DirectoryStream&) = delete;
    DIR* get() const { return dir_; }
    void close()
    {
        ::closedir(dir_);
        dir_ = nullptr;
    }

private:
    DIR* dir_;
};

class HourGlass {
public:
    // The old cursor is saved in the initializer, before the body changes it, so the destructor
    // can restore it even when the removal throws.
    HourGlass() : remembered_(programCursor())
    {
        setProgramCursor(CursorSetting::HourGlass);
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
    ~HourGlass() { setProgramCursor(remembered_); }
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;

private:
    CursorSetting remembered_;
};

bool isDirectoryEntry(int dirFd, const dirent* entry)
{
    // Some file systems do not report the entry type, and only then is a stat needed. If that stat
    // fails, the entry counts as a non-directory and the unlink that follows reports the error.
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type == DT_DIR;
    struct stat st {};
    return ::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// Gives 0 for a directory that has been removed, and also for an invalid descriptor or a failed
// stat.
nlink_t linkCount(int fd)
{
    struct stat st {};
    return (fd >= 0 && ::fstat(fd, &st) == 0) ? st.st_nlink : 0;
}

QString withSeparator(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

std::optional<FileSystemId> fileSystemOf(int fd)
{
    struct statx st {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &st) != 0) {
        struct stat plain {};
        if (::fstat(fd, &plain) != 0)
            return std::nullopt;
        // Without statx the mount stays 0, so two directories are then told apart by device alone.
        return FileSystemId{plain.st_dev, 0};
    }
    return FileSystemId{makedev(st.stx_dev_major, st.stx_dev_minor), (st.stx_mask & STATX_MNT_ID) ? st.stx_mnt_id : 0};
}

void DeleteEntry(int dirFd, const DirEntryRecord& SearchRec, const QString& Dir_Path, const RemovalBoundary& boundary)
{
    if (SearchRec.name == "." || SearchRec.name == "..")
        return;
    const QString name = QFile::decodeName(SearchRec.name);
    if (SearchRec.isDirectory) {
        RemoveTree(dirFd, SearchRec.name, Dir_Path + name + QLatin1Char('/'), boundary);
        return;
    }
    // Flag 0 removes files and links but fails on a directory. A symbolic link goes itself, not
    // its target.
    if (::unlinkat(dirFd, SearchRec.name.constData(), 0) != 0)
        fail(QStringLiteral("Cannot delete file"), Dir_Path + name, errno);
}

void RemoveTree(int parentFd, const QByteArray& name, const QString& Dir_Path, const RemovalBoundary& boundary)
{
    // The entry may have changed since it was classed as a directory; with these flags the open
    // fails if the name is now a link or a file.
    FileDescriptor directory(::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!directory.valid())
        fail(QStringLiteral("Cannot open directory"), Dir_Path, errno);
    // The boundary is checked before any entry is read, so nothing on a foreign mount is deleted.
    // An unset home is refused separately, because two failed lookups would compare equal.
    const int fd = directory.get();
    // A file system mounted in the tree is not the leftover's: its files stay, and so
    // does the directory it is mounted on.
    if (!boundary.home || boundary.lookup(fd) != boundary.home)
        throw Error(kind::File, QStringLiteral("Cannot remove directory ") + Dir_Path
                                    + QStringLiteral(": another file system is mounted there"));
    DirectoryStream stream(::fdopendir(fd));
    if (!stream.get())
        fail(QStringLiteral("Cannot open directory"), Dir_Path, errno);
    // fdopendir takes over the descriptor only when it succeeds, so the release must follow the
    // check above; on failure the FileDescriptor still owns it.
    directory.release(); // the stream closes it

    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It is cleared on each round because deleting an entry may have set it.
        errno = 0;
        const dirent* entry = ::readdir(stream.get());
        if (!entry) {
            if (errno != 0)
                fail(QStringLiteral("Cannot read directory"), Dir_Path, errno);
            break;
        }
        DeleteEntry(fd, {QByteArray(entry->d_name), isDirectoryEntry(fd, entry)}, Dir_Path, boundary);
    }
    // From here fd is closed, and the directory is removed by its name in the parent.
    stream.close();

    if (::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) != 0)
        fail(QStringLiteral("Cannot remove directory"), Dir_Path, errno);
}

void RemoveLeftoverDirectory(const QString& dir, const FileSystemLookup& lookup)
{
    HourGlass hourGlass;

    QString path = dir;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // "a/b" splits into "a" and "b", "/b" into "/" and "b", and a bare "b" lies in ".". The path
    // "/" leaves an empty name, which is refused below.
    const QString parentPath = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
    const QByteArray name = QFile::encodeName(path.mid(slash + 1));
    const QString Dir_Path = withSeparator(path);
    if (name.isEmpty() || name == "." || name == ".." || name == "/")
        throw Error(kind::File, QStringLiteral("Cannot remove directory ") + Dir_Path + QStringLiteral(": not a removable name"));

    // The parent is the program's own directory: links on the way to it are trusted.
    const FileDescriptor parent(::open(QFile::encodeName(parentPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.get() < 0)
        fail(QStringLiteral("Cannot open directory"), withSeparator(parentPath), errno);

    struct stat st {};
    if (::fstatat(parent.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        fail(QStringLiteral("Cannot remove directory"), Dir_Path, errno);
    if (S_ISLNK(st.st_mode)) {
        if (::unlinkat(parent.get(), name.constData(), 0) != 0)
            fail(QStringLiteral("Cannot remove link"), path, errno);
        return;
    }
    if (!S_ISDIR(st.st_mode))
        throw Error(kind::File, QStringLiteral("Cannot remove directory ") + Dir_Path + QStringLiteral(": not a directory"));

    // The system lets the current directory go; the process must not stay in it.
    const FileDescriptor cwd(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The current directory is held open from before the removal, so its link count can be read
    // again afterwards. If it could not be opened or was already gone, it is left alone.
    const bool cwdExisted = linkCount(cwd.get()) > 0;
    auto leaveRemovedCwd = [&] {
        if (cwdExisted && linkCount(cwd.get()) == 0 && ::fchdir(parent.get()) != 0)
            return errno;
        return 0;
    };
    try {
        // The leftover lies on the program directory's file system; so does all it holds.
        RemoveTree(parent.get(), name, Dir_Path, {lookup(parent.get()), lookup});
    } catch (...) {
        // The result is ignored here so that the removal's own error reaches the caller.
        leaveRemovedCwd();
        throw;
    }
    if (const int error = leaveRemovedCwd())
        fail(QStringLiteral("Cannot change to directory"), withSeparator(parentPath), error);
}

QString leftoverWarningText(const QString& programDir)
{
    // The directory name is appended directly, so programDir must end with a separator.
    return QStringLiteral("Could not delete temporary directory ") + programDir + kLeftoverDirName
        + QLatin1Char('\r') + QStringLiteral(" left over from Vantry installation. We advise you do this manually")
        + QStringLiteral(" to remove unnecessary files");
}

void removeLeftoverAtStartup(const QString& programDir, const FileSystemLookup& lookup)
{
    const QString dir = withSeparator(programDir);
    const QString leftover = pathInAnyCase(dir + kLeftoverDirName); // "$$temp" as well
    // isDir() follows links, so a link to a directory goes on and is removed as a link, while a
    // dangling one is passed over without a warning.
    if (!QFileInfo(leftover).isDir())
        return;
    try {
        RemoveLeftoverDirectory(leftover, lookup);
    } catch (...) {
        showWarning(leftoverWarningText(dir));
    }
}

} // namespace vantry
