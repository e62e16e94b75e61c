#pragma once
#include <QByteArray>
#include <QString>

namespace vantry {

// Text from outside (settings, source files): UTF-8 when it is valid UTF-8,
// otherwise Windows-1252, one character per byte.
QString decodeUtf8OrWindows1252(const QByteArray& bytes);
QString fromWindows1252(const QByteArray& bytes);

} // namespace vantry
