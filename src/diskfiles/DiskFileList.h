#pragma once
#include <QString>
#include <QStringList>

namespace vantry {

// The ordinary (not hidden) files of a directory, a link to a file among them,
// sorted by name without regard to case. Names as stored, byte for byte: a name
// that is not UTF-8 keeps its bytes (platform/FileNames.h), so that it can be
// viewed and copied.
QStringList ordinaryFiles(const QString& directory);

// directory + separator + name, without doubling a separator the directory ends in.
QString joinDirectory(const QString& directory, const QString& name);

} // namespace vantry
