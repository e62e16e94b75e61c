#pragma once
#include <QFileInfoList>
#include <QString>

namespace vantry {

// The ordinary (not hidden) files of a directory, sorted by name; names as stored.
QFileInfoList ordinaryFiles(const QString& directory);

// directory + separator + name, without doubling a separator the directory ends in.
QString joinDirectory(const QString& directory, const QString& name);

} // namespace vantry
