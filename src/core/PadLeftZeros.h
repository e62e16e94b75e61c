#pragma once
#include <QString>

namespace vantry {

// Decimal text of n with "0" put in front up to `width` characters; never cut.
inline QString padLeftZeros(qint64 n, int width)
{
    QString text = QString::number(n);
    while (text.size() < width)
        text.prepend(QLatin1Char('0'));
    return text;
}

} // namespace vantry
