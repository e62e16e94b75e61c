#include "diskfiles/SourceText.h"
#include "platform/Error.h"
#include "platform/TextDecoding.h"

#include <QFile>

namespace vantry {

QString decodeSourceText(const QByteArray& bytes)
{
    QString text = decodeUtf8OrWindows1252(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

QString loadSourceText(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(kind::File, QStringLiteral("Cannot open file %1").arg(fileName));
    if (file.size() > MaxViewedFileSize)
        throw Error(kind::File,
                    QStringLiteral("File %1 is too large to view (%2 MB; the viewer takes at most %3 MB)")
                        .arg(fileName)
                        .arg(file.size() / (1024 * 1024))
                        .arg(MaxViewedFileSize / (1024 * 1024)));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(kind::File, QStringLiteral("Cannot read file %1").arg(fileName));
    return decodeSourceText(bytes);
}

} // namespace vantry
