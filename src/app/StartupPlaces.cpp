/*
 * Turns directory names given as bytes into paths that Qt's file classes can open, or into a text
 * saying why not. programDirectory reads the link to the executable, cuts off the file name and
 * hands the rest to reachableDirectory, putting its own words before any problem that comes back.
 * helpFileDirectory then works on such a path, ending in "/".
 */
#include "app/StartupPlaces.h"
#include "core/NameInAnyCase.h"
#include "platform/FileNames.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vantry {
namespace {

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

DirectoryPlace reachableDirectory(const QByteArray& directory)
{
    QByteArray bytes = directory;
    // "/data//" becomes "/data", while "/" keeps its one slash and stays the root.
    while (bytes.size() > 1 && bytes.endsWith('/'))
        bytes.chop(1);
    const QString name = fileNameFromBytes(bytes);
    if (bytes.isEmpty())
        return {QString(), QStringLiteral("an empty directory name")};
    if (!holdsRawBytes(name)) {
        if (!QFileInfo(name).isDir())
            return {QString(), shownFileName(name) + QStringLiteral(": no such directory")};
        // absolutePath() ends in a slash only for the root, which must not become "//".
        QString path = QDir(name).absolutePath();
        return {path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'), QString()};
    }
    // Kept open for the whole run, and across exec on purpose (see above).
    const int fd = ::open(bytes.constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return {QString(), shownFileName(name) + QStringLiteral(": ") + systemText(errno)};
    // The path holds only while the descriptor stays open: descriptor 7 gives "/proc/self/fd/7/".
    return {QStringLiteral("/proc/self/fd/%1/").arg(fd), QString()};
}

DirectoryPlace programDirectory(const QByteArray& executableLink)
{
    const QString cannotKnow = QStringLiteral("cannot find the program's own directory: ");
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(executableLink.constData(), target.data(), target.size());
    if (length < 0)
        return {QString(), cannotKnow + QFile::decodeName(executableLink) + QStringLiteral(": ") + systemText(errno)};
    // readlink cuts a long name without an error, so a full buffer may hold only part of it.
    if (length >= target.size())
        return {QString(), cannotKnow + QStringLiteral("its name is too long")};
    target.truncate(length);
    // A replaced executable reads "/usr/bin/vantry (deleted)": its directory is still the one.
    const qsizetype slash = target.lastIndexOf('/');
    if (!target.startsWith('/') || slash < 0)
        return {QString(), cannotKnow + QStringLiteral("the system names no directory for it")};
    // "/usr/bin/vantry" has its last slash at 8 and gives "/usr/bin"; for "/vantry" the slash is
    // at 0, and the empty rest would be refused as a name.
    DirectoryPlace place = reachableDirectory(slash == 0 ? QByteArray("/") : target.left(slash));
    if (!place.found())
        place.problem = cannotKnow + place.problem;
    return place;
}

QString helpFileDirectory(const QString& programDir, const QString& helpFile)
{
    const QString beside = QDir(programDir).filePath(helpFile);
    if (QFileInfo(pathInAnyCase(beside)).isFile())
        return programDir;
    // Resolved on the disk, not by text: the program's directory may be a link.
    const QFileInfo installed(QDir(programDir).filePath(QStringLiteral("../share/vantry/")) + helpFile);
    // Unlike the file beside the program, this one must match in letter case.
    if (installed.isFile())
        return installed.canonicalPath() + QLatin1Char('/');
    return programDir;
}

} // namespace vantry
