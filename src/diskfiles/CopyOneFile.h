#pragma once
#include <QString>

namespace vantry {

// Copies source to target, replacing an existing target without asking; the target
// gets the source's modification time. The content goes to a temporary file beside
// the target that replaces it only when complete and on disk, so a failed copy leaves
// an existing target as it was. A target that is the source itself (any spelling,
// hard or symbolic link) is refused before anything is written.
// Throws Error "Cannot open file <source>" / "Cannot create file <target>", or a
// read/write error naming the file.
void CopyOneFile(const QString& source, const QString& target);

namespace copytesting {
// Makes every later copy fail with a write error once `bytes` bytes are written;
// a negative value switches this off.
void failWritesAfter(qint64 bytes);
}

} // namespace vantry
