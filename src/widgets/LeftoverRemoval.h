#pragma once
#include "core/CollectionLayout.h"
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <sys/types.h>

namespace vantry {

// One entry of a directory as its search returned it: the name and whether it
// is a directory (a symbolic link never counts as one).
struct DirEntryRecord {
    QByteArray name;
    bool isDirectory = false;
};

// The file system an open directory is on: its device, and the mount it was
// reached through (0 where the system does not tell), so that a directory of the
// same device mounted a second time inside the tree tells too.
struct FileSystemId {
    dev_t device = 0;
    quint64 mount = 0;
    friend bool operator==(const FileSystemId&, const FileSystemId&) = default;
};
// The system's answer for an open directory; nothing when it cannot tell.
std::optional<FileSystemId> fileSystemOf(int fd);
using FileSystemLookup = std::function<std::optional<FileSystemId>(int fd)>;

// The one file system a removal stays on.
struct RemovalBoundary {
    std::optional<FileSystemId> home;
    FileSystemLookup lookup;
};

// Removes the tree at `dir` under the hour-glass cursor and restores the cursor
// it found. A `dir` that is a symbolic link is removed as a link. No link
// inside the tree is followed, and no directory on another file system than the
// parent of `dir` (a mount point) is entered or removed: meeting one stops the
// removal with an Error naming it. If the process's current directory was removed
// with the tree, the parent of `dir` becomes current. Throws Error on failure;
// what was removed before it stays removed.
void removeLeftoverDirectory(const QString& dir, const FileSystemLookup& lookup = fileSystemOf);

// Removes everything below the directory `name` of the open directory
// `parentFd`, then that directory itself. `directoryPath` is its path with a
// trailing separator, used in messages only.
void removeTree(int parentFd, const QByteArray& name, const QString& directoryPath, const RemovalBoundary& boundary);

// Removes one entry of the open directory `dirFd` ("." and ".." are skipped).
void deleteEntry(int dirFd, const DirEntryRecord& entry, const QString& directoryPath, const RemovalBoundary& boundary);

// The warning shown when the leftover directory could not be removed.
QString leftoverWarningText(const QString& programDir);

// At start-up: removes the leftover installation directory next to the program
// if there is one; any failure gives the one warning and nothing else.
void removeLeftoverAtStartup(const QString& programDir, const FileSystemLookup& lookup = fileSystemOf);

} // namespace vantry
