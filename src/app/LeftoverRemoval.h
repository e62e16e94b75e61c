#pragma once
#include "core/CollectionLayout.h"
#include <QByteArray>
#include <QString>

namespace vantry {

// One entry of a directory as its search returned it: the name and whether it
// is a directory (a symbolic link never counts as one).
struct DirEntryRecord {
    QByteArray name;
    bool isDirectory = false;
};

// Removes the tree at `dir` under the hour-glass cursor and restores the cursor
// it found. A `dir` that is a symbolic link is removed as a link. No link
// inside the tree is followed. If the process's current directory was removed
// with the tree, the parent of `dir` becomes current. Throws Error on failure;
// what was removed before it stays removed.
void RemoveLeftoverDirectory(const QString& dir);

// Removes everything below the directory `name` of the open directory
// `parentFd`, then that directory itself. `Dir_Path` is its path with a
// trailing separator, used in messages only.
void RemoveTree(int parentFd, const QByteArray& name, const QString& Dir_Path);

// Removes one entry of the open directory `dirFd` ("." and ".." are skipped).
void DeleteEntry(int dirFd, const DirEntryRecord& SearchRec, const QString& Dir_Path);

// The warning shown when the leftover directory could not be removed.
QString leftoverWarningText(const QString& programDir);

// At start-up: removes the leftover installation directory next to the program
// if there is one; any failure gives the one warning and nothing else.
void removeLeftoverAtStartup(const QString& programDir);

} // namespace vantry
