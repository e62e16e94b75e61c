#include "fulltext/TextIndex.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace vantry {

QString textIndexFile(const QString& dir)
{
    const QDir d(dir);
    if (QFileInfo(d.filePath(kTextIndexFileName)).isFile())
        return d.filePath(kTextIndexFileName);
    // A disc copied with other letter case still works, as for the tables.
    const QStringList entries = d.entryList(QDir::Files | QDir::System);
    for (const QString& entry : entries)
        if (entry.compare(kTextIndexFileName, Qt::CaseInsensitive) == 0)
            return d.filePath(entry);
    return {};
}

QString documentStamp(const QString& fileName)
{
    const QFileInfo info(fileName);
    return QStringLiteral("%1 %2").arg(info.size()).arg(info.lastModified().toUTC().toString(Qt::ISODateWithMs));
}

} // namespace vantry
