#pragma once
#include <QString>
#include <QStringList>

namespace vantry {

// Paths below `dir` (relative, one a line) whose names the image cannot hold
// as they are: too long for Joliet, characters Joliet forbids, or not UTF-8.
// Rock Ridge keeps every POSIX name; Joliet is what other systems read.
QStringList namesTheImageCannotHold(const QString& dir);

// A volume label the image can carry: 1 to 32 characters of A-Z, a-z, 0-9, '_', '-'.
bool isValidVolumeLabel(const QString& label);

// Writes `dir` as an ISO 9660 image with Rock Ridge and Joliet into `imageFile`
// through xorriso, leaving out a leftover installation directory. The image is
// written beside its final name and renamed into place. Raises Error.
void writeDiscImage(const QString& dir, const QString& imageFile, const QString& volumeLabel);

} // namespace vantry
