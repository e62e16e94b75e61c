#include "widgets/LeftoverRemoval.h"
#include "core/NameInAnyCase.h"
#include "platform/Error.h"
#include "platform/FileDescriptor.h"
#include "platform/FileNames.h"
#include "widgets/MessageBoxes.h"
#include "widgets/ProgramCursor.h"
#include "platform/SystemError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>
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
        if (dir_)
            ::closedir(dir_);
        dir_ = nullptr;
    }

private:
    DIR* dir_;
};

class HourGlass {
public:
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
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type == DT_DIR;
    struct stat st {};
    return ::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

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
        return FileSystemId{plain.st_dev, 0};
    }
    return FileSystemId{makedev(st.stx_dev_major, st.stx_dev_minor), (st.stx_mask & STATX_MNT_ID) ? st.stx_mnt_id : 0};
}

void deleteEntry(int dirFd, const DirEntryRecord& entry, const QString& directoryPath, const RemovalBoundary& boundary)
{
    if (entry.name == "." || entry.name == "..")
        return;
    if (entry.isDirectory) {
        removeTree(dirFd, entry.name, directoryPath + fileNameFromBytes(entry.name) + QLatin1Char('/'), boundary);
        return;
    }
    if (::unlinkat(dirFd, entry.name.constData(), 0) != 0)
        fail(QStringLiteral("Cannot delete file"), directoryPath + fileNameFromBytes(entry.name), errno);
}

namespace {

// Directories open at once during a removal, whatever its depth.
constexpr std::size_t kOpenDirectories = 32;

// One directory on the way down: its name in its parent, its identity to
// check it by when it is opened again through "..", and its search while open.
struct Level {
    QByteArray name;
    dev_t device = 0;
    ino_t inode = 0;
    qsizetype pathLength = 0; // of the walk's path up to this level's separator
    std::unique_ptr<DirectoryStream> stream;
};

// The walk keeps a stack, not the call stack: a tree 20,000 levels deep needs
// no more than a list of names. Only the deepest kOpenDirectories levels hold
// their search open; a level whose search was closed is opened again from its
// child through "..", checked to be the same directory, and searched from the
// start: what was removed from it is gone.
class TreeWalk {
public:
    TreeWalk(int parentFd, const QString& directoryPath, const RemovalBoundary& boundary)
        : parentFd_(parentFd), top_(directoryPath), boundary_(boundary)
    {
    }

    void run(const QByteArray& name)
    {
        enter(parentFd_, name);
        while (!levels_.empty()) {
            Level& level = levels_.back();
            const int fd = ::dirfd(level.stream->get());
            errno = 0;
            const dirent* entry = ::readdir(level.stream->get());
            if (!entry) {
                if (errno != 0)
                    fail(QStringLiteral("Cannot read directory"), pathOf(levels_.size()), errno);
                leave();
                continue;
            }
            const DirEntryRecord record{QByteArray(entry->d_name), isDirectoryEntry(fd, entry)};
            if (record.name == "." || record.name == "..")
                continue;
            if (record.isDirectory)
                enter(fd, record.name);
            else
                deleteEntry(fd, record, path_, boundary_);
        }
    }

private:
    // directoryPath of the first `depth` levels: one string grown and cut with the
    // stack, so that a deep tree costs no copy of its path per level.
    QString pathOf(std::size_t depth) const { return path_.left(depth == 0 ? 0 : levels_[depth - 1].pathLength); }

    void enter(int parentFd, const QByteArray& name)
    {
        Level level;
        level.name = name;
        if (levels_.empty())
            path_ = top_;
        else
            path_ += fileNameFromBytes(name) + QLatin1Char('/');
        level.pathLength = path_.size();
        levels_.push_back(std::move(level));
        FileDescriptor directory(::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!directory.valid())
            fail(QStringLiteral("Cannot open directory"), pathOf(levels_.size()), errno);
        // A file system mounted in the tree is not the leftover's: its files stay, and so
        // does the directory it is mounted on.
        if (!boundary_.home || boundary_.lookup(directory.get()) != boundary_.home)
            throw Error(kind::File, QStringLiteral("Cannot remove directory ") + pathOf(levels_.size())
                                        + QStringLiteral(": another file system is mounted there"));
        struct stat st {};
        if (::fstat(directory.get(), &st) != 0)
            fail(QStringLiteral("Cannot open directory"), pathOf(levels_.size()), errno);
        levels_.back().device = st.st_dev;
        levels_.back().inode = st.st_ino;
        openStream(levels_.back(), std::move(directory));
        if (levels_.size() - firstOpen_ > kOpenDirectories)
            levels_[firstOpen_++].stream.reset();
    }

    void openStream(Level& level, FileDescriptor directory)
    {
        auto stream = std::make_unique<DirectoryStream>(::fdopendir(directory.get()));
        if (!stream->get())
            fail(QStringLiteral("Cannot open directory"), pathOf(levels_.size()), errno);
        directory.release(); // the stream closes it
        level.stream = std::move(stream);
    }

    // The deepest level is empty: it goes from its parent, which is searched on.
    void leave()
    {
        const std::size_t depth = levels_.size();
        int parent = parentFd_;
        if (depth > 1) {
            Level& up = levels_[depth - 2];
            if (!up.stream) {
                FileDescriptor reopened(::openat(::dirfd(levels_.back().stream->get()), "..",
                                                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                struct stat st {};
                if (!reopened.valid() || ::fstat(reopened.get(), &st) != 0)
                    fail(QStringLiteral("Cannot open directory"), pathOf(depth - 1), errno);
                if (st.st_dev != up.device || st.st_ino != up.inode)
                    throw Error(kind::File, QStringLiteral("Cannot remove directory ") + pathOf(depth - 1)
                                                + QStringLiteral(": it was moved during the removal"));
                openStream(up, std::move(reopened));
                firstOpen_ = depth - 2;
            }
            parent = ::dirfd(up.stream->get());
        }
        levels_.back().stream->close();
        if (::unlinkat(parent, levels_.back().name.constData(), AT_REMOVEDIR) != 0)
            fail(QStringLiteral("Cannot remove directory"), pathOf(depth), errno);
        levels_.pop_back();
        path_.truncate(levels_.empty() ? 0 : levels_.back().pathLength);
        firstOpen_ = std::min(firstOpen_, levels_.size());
    }

    const int parentFd_;
    const QString top_;
    const RemovalBoundary& boundary_;
    std::vector<Level> levels_;
    QString path_;
    std::size_t firstOpen_ = 0; // levels from here on hold their search open
};

} // namespace

void removeTree(int parentFd, const QByteArray& name, const QString& directoryPath, const RemovalBoundary& boundary)
{
    TreeWalk(parentFd, directoryPath, boundary).run(name);
}

void removeLeftoverDirectory(const QString& dir, const FileSystemLookup& lookup)
{
    HourGlass hourGlass;

    QString path = dir;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString parentPath = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
    const QByteArray name = fileNameBytes(path.mid(slash + 1));
    const QString directoryPath = withSeparator(path);
    if (name.isEmpty() || name == "." || name == ".." || name == "/")
        throw Error(kind::File, QStringLiteral("Cannot remove directory ") + directoryPath + QStringLiteral(": not a removable name"));

    // The parent is the program's own directory: links on the way to it are trusted.
    const FileDescriptor parent(::open(fileNameBytes(parentPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.get() < 0)
        fail(QStringLiteral("Cannot open directory"), withSeparator(parentPath), errno);

    struct stat st {};
    if (::fstatat(parent.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        fail(QStringLiteral("Cannot remove directory"), directoryPath, errno);
    if (S_ISLNK(st.st_mode)) {
        if (::unlinkat(parent.get(), name.constData(), 0) != 0)
            fail(QStringLiteral("Cannot remove link"), path, errno);
        return;
    }
    if (!S_ISDIR(st.st_mode))
        throw Error(kind::File, QStringLiteral("Cannot remove directory ") + directoryPath + QStringLiteral(": not a directory"));

    // The system lets the current directory go; the process must not stay in it.
    const FileDescriptor cwd(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const bool cwdExisted = linkCount(cwd.get()) > 0;
    auto leaveRemovedCwd = [&] {
        if (cwdExisted && linkCount(cwd.get()) == 0 && ::fchdir(parent.get()) != 0)
            return errno;
        return 0;
    };
    try {
        // The leftover lies on the program directory's file system; so does all it holds.
        removeTree(parent.get(), name, directoryPath, {lookup(parent.get()), lookup});
    } catch (...) {
        leaveRemovedCwd();
        throw;
    }
    if (const int error = leaveRemovedCwd())
        fail(QStringLiteral("Cannot change to directory"), withSeparator(parentPath), error);
}

QString leftoverWarningText(const QString& programDir)
{
    return QStringLiteral("Could not delete temporary directory ") + programDir + kLeftoverDirName
        + QLatin1Char('\r') + QStringLiteral(" left over from Vantry installation. We advise you do this manually")
        + QStringLiteral(" to remove unnecessary files");
}

void removeLeftoverAtStartup(const QString& programDir, const FileSystemLookup& lookup)
{
    const QString dir = withSeparator(programDir);
    const QString leftover = pathInAnyCase(dir + kLeftoverDirName); // "$$temp" as well
    if (!QFileInfo(leftover).isDir())
        return;
    try {
        removeLeftoverDirectory(leftover, lookup);
    } catch (...) {
        showWarning(leftoverWarningText(shownPath(dir)));
    }
}

} // namespace vantry
