/*
 * Lists a directory's files and builds paths from the arguments alone, keeping no state.
 */
#include "diskfiles/DiskFileList.h"

#include <QDir>

namespace vantry {

QFileInfoList ordinaryFiles(const QString& directory)
{
    return QDir(directory).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

QString joinDirectory(const QString& directory, const QString& name)
{
    // A slash counts beside the platform's own separator, as Qt writes paths with slashes.
    if (directory.endsWith(QLatin1Char('/')) || directory.endsWith(QDir::separator()))
        return directory + name;
    return directory + QDir::separator() + name;
}

} // namespace vantry
