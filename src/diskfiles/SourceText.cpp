#include "diskfiles/SourceText.h"
#include "platform/Error.h"

#include <QFile>
#include <QStringDecoder>

namespace vantry {
namespace {

// 0x80..0x9F of Windows-1252; the five unassigned bytes keep their C1 value.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString fromWindows1252(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = (b >= 0x80 && b < 0xA0) ? QChar(cp1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

} // namespace

QString decodeSourceText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = fromWindows1252(bytes);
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
