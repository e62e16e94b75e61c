#pragma once
#include <QByteArray>
#include <QString>

namespace vantry {

// File names are bytes on this system, and a disc may hold names that are not
// UTF-8 ("CAF\xC9.TXT" written in Latin-1). QFile::decodeName turns every such
// byte into U+FFFD, so the name can no longer be opened. These keep each byte
// that is no part of valid UTF-8 as a lone surrogate U+DC80 to U+DCFF, which
// no real name holds, and turn it back into that byte.
QString fileNameFromBytes(const QByteArray& bytes);
QByteArray fileNameBytes(const QString& name);

// True when the name holds such a byte: Qt's file classes cannot reach it.
bool holdsRawBytes(const QString& name);

// The name as a person reads it: each such byte as U+FFFD.
QString shownFileName(const QString& name);

// A directory whose name Qt cannot hold is reached through a descriptor held
// open, as /proc/self/fd/N/; this gives such a path back as the directory's
// own name, as a person reads it. Every other path as shownFileName gives it.
QString shownPath(const QString& path);
// "/proc/self/fd/N" when the path goes through such a held directory, else empty.
QString heldDirectoryOf(const QString& path);
// The same path as the system's bytes, with such a directory's own name.
QByteArray pathBytes(const QString& path);

} // namespace vantry
