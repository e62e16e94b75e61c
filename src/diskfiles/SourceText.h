#pragma once
#include <QByteArray>
#include <QString>

namespace vantry {

// Larger files are refused: the viewer would freeze on them.
inline constexpr qint64 MaxViewedFileSize = 64LL * 1024 * 1024;

// Text of a companion-disk file: UTF-8 when the bytes are valid UTF-8 (a leading
// byte-order mark dropped), otherwise Windows-1252, the code page of the disks.
// Line ends CR LF become LF.
QString decodeSourceText(const QByteArray& bytes);

// The text of a regular file; throws Error "Cannot open file <name>" when it cannot
// be opened or is no regular file (a device, a FIFO, a socket),
// and an error naming the limit when it is larger than MaxViewedFileSize.
QString loadSourceText(const QString& fileName);

} // namespace vantry
