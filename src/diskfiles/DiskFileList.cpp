#include "diskfiles/DiskFileList.h"
#include "platform/FileNames.h"

#include <QDir>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace vantry {

QStringList ordinaryFiles(const QString& directory)
{
    // Read as bytes: Qt's listing turns a name that is not UTF-8 into one it cannot find again.
    QStringList names;
    DIR* dir = ::opendir(pathBytes(directory.isEmpty() ? QStringLiteral(".") : directory).constData());
    if (!dir)
        return names;
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue; // hidden, and "." and ".."
        // As Qt's listing of files has it: a file, or a link to anything but a
        // directory that is there (the viewer and the copy refuse a device).
        struct stat own {};
        struct stat target {};
        if (::fstatat(fd, entry->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const bool listed = S_ISREG(own.st_mode)
            || (S_ISLNK(own.st_mode) && ::fstatat(fd, entry->d_name, &target, 0) == 0 && !S_ISDIR(target.st_mode));
        if (listed)
            names << fileNameFromBytes(QByteArray(entry->d_name));
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int byLetters = a.compare(b, Qt::CaseInsensitive);
        return byLetters != 0 ? byLetters < 0 : a < b;
    });
    return names;
}

QString joinDirectory(const QString& directory, const QString& name)
{
    // A slash counts beside the platform's own separator, as Qt writes paths with slashes.
    if (directory.endsWith(QLatin1Char('/')) || directory.endsWith(QDir::separator()))
        return directory + name;
    return directory + QDir::separator() + name;
}

} // namespace vantry
