#pragma once
#include <QString>
#include <QStringList>

namespace vantry {

// An entry below a collection's directory that a disc cannot carry as it is.
struct DiscEntryProblem {
    QString path;    // relative to the collection's directory
    QString problem; // "a name that is not UTF-8"
    bool warning = false; // the disc holds it, but not every system sees it
};

// Every entry below `dir` that the image cannot hold as it is, sorted by path:
// a name too long for Joliet, with characters Joliet forbids, or not UTF-8; a
// path over Joliet's 240 bytes; a FIFO, socket or device; a symbolic link
// that leads out of the collection. A symbolic link within it is a warning
// (Rock Ridge keeps it, Joliet does not). The leftover installation directory
// and the tool's own leftovers (which check reports) are not looked into.
QList<DiscEntryProblem> discEntryProblems(const QString& dir);

// The errors of discEntryProblems(), "path: problem", one an entry.
QStringList namesTheImageCannotHold(const QString& dir);

// A volume label the image can carry: 1 to 32 characters of A-Z, a-z, 0-9, '_', '-'.
bool isValidVolumeLabel(const QString& label);

// Writes `dir` as an ISO 9660 image with Rock Ridge and Joliet into `imageFile`
// through xorriso, leaving out a leftover installation directory. The image is
// written beside its final name (OUT.iso.part, removed on an interrupt and by
// the next run) and renamed into place; xorriso ends with the tool, even when
// the tool is killed outright. Gives xorriso's warnings, one a line. Raises Error.
QStringList writeDiscImage(const QString& dir, const QString& imageFile, const QString& volumeLabel);

} // namespace vantry
