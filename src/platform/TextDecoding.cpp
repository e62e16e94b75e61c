#include "platform/TextDecoding.h"

#include <QStringDecoder>

namespace vantry {

// Debian's Qt converts through ICU, whose windows-1252 keeps the five unassigned
// bytes as their control codes, as the system's own conversion does.
QString fromWindows1252(const QByteArray& bytes)
{
    QStringDecoder decoder("windows-1252", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

QString decodeUtf8OrWindows1252(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return fromWindows1252(bytes);
    return text;
}

} // namespace vantry
