/*
 * Joins the source root, a folder for the issue and a folder for the article by plain
 * concatenation, so sourceFiles must already end in a separator.
 */
#include "core/SourceDirectoryName.h"
#include "core/PadLeftZeros.h"

#include <QDir>

namespace vantry {

QString sourceDirectoryFor(const QString& articleType, qint32 issue, const QString& directory,
                           const QString& sourceFiles)
{
    const QChar sep = QDir::separator();
    const QString issueDir = sourceFiles + QStringLiteral("ISSUE") + padLeftZeros(issue, 2) + sep;
    // The two fixed types come first: for them a filled directory is ignored.
    if (articleType == QLatin1String("Clinic"))
        return issueDir + QStringLiteral("CLINIC") + sep;
    if (articleType == QLatin1String("Tip"))
        return issueDir + QStringLiteral("TIPTRIX") + sep;
    if (!directory.isEmpty())
        return issueDir + directory + sep;
    return {};
}

} // namespace vantry
