#pragma once
#include <QString>

namespace vantry {

// The companion-disk directory of an article below sourceFiles, with a trailing
// separator; empty when the article has none (another type with no directory).
QString sourceDirectoryFor(const QString& articleType, qint32 issue, const QString& directory,
                           const QString& sourceFiles);

} // namespace vantry
