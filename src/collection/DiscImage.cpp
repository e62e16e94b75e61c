/*
 * Turns a collection directory into a disc image by running xorriso, and tells beforehand which
 * names would not survive. namesTheImageCannotHold() only reports; writeDiscImage() does not call
 * it, so a caller who cares must ask first. The image is built under a temporary name and takes
 * its final name only after xorriso succeeded, so a failed run leaves an older image as it was.
 */
#include "collection/DiscImage.h"
#include "core/CollectionLayout.h"
#include "platform/Error.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstdio>

namespace vantry {
namespace {

// Joliet with long names holds 103 UTF-16 units a name (xorriso's joliet_long_names).
constexpr int JolietNameLimit = 103;

// Returns the first problem found, or an empty string for a name that fits. The length counts
// UTF-16 units, so a character outside the basic plane, such as an emoji, counts as two.
QString problemOf(const QString& name)
{
    if (name.size() > JolietNameLimit)
        return QStringLiteral("name longer than %1 characters").arg(JolietNameLimit);
    for (const QChar c : name) {
        if (c.unicode() < 0x20)
            return QStringLiteral("a control character");
        if (QStringLiteral("*/:;?\\").contains(c))
            return QStringLiteral("the character %1").arg(c);
        // Bytes that cannot be decoded arrive as this character, so its presence is the sign of a
        // name that is not UTF-8.
        if (c == QChar::ReplacementCharacter)
            return QStringLiteral("a name that is not UTF-8");
    }
    return {};
}

} // namespace

QStringList namesTheImageCannotHold(const QString& dir)
{
    QStringList problems;
    const QDir top(dir);
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = top.relativeFilePath(path);
        // The leftover directory does not go into the image, so its names do not matter. The
        // comparison with a slash added keeps a sibling whose name merely begins the same way
        // under test.
        if (relative == kLeftoverDirName || relative.startsWith(kLeftoverDirName + QLatin1Char('/')))
            continue;
        const QString problem = problemOf(it.fileName());
        if (!problem.isEmpty())
            problems.append(QStringLiteral("%1: %2").arg(relative, problem));
    }
    // The iterator promises no order; sorting makes the report the same from run to run.
    problems.sort();
    return problems;
}

bool isValidVolumeLabel(const QString& label)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
    return valid.match(label).hasMatch();
}

void writeDiscImage(const QString& dir, const QString& imageFile, const QString& volumeLabel)
{
    const QFileInfo source(dir);
    if (!source.isDir())
        throw Error(kind::File, QStringLiteral("%1 is not a directory").arg(dir));
    if (!isValidVolumeLabel(volumeLabel))
        throw Error(kind::General, QStringLiteral("the volume label %1 is not 1 to 32 letters, digits, '_' or '-'")
                                       .arg(volumeLabel));
    const QString target = QFileInfo(imageFile).absoluteFilePath();
    const QString top = source.canonicalFilePath();
    // The image may not exist yet and so has no canonical path; its directory is resolved instead,
    // so that a symbolic link into the collection is noticed. With the slash added, /a/demo/x
    // counts as inside /a/demo, but /a/demo2 does not.
    const QString targetDir = QFileInfo(QFileInfo(target).absolutePath()).canonicalFilePath();
    if (targetDir == top || targetDir.startsWith(top + QLatin1Char('/')))
        throw Error(kind::General, QStringLiteral("the image %1 would lie inside the collection it holds").arg(imageFile));
    const QString xorriso = QStandardPaths::findExecutable(QStringLiteral("xorriso"));
    if (xorriso.isEmpty())
        throw Error(kind::General, QStringLiteral("xorriso is not installed (Debian package xorriso)"));

    // Lies in the target's directory so that the rename at the end stays within one file system. A
    // part left by an interrupted run is removed first, so xorriso starts afresh.
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    // xorriso carries these out in order: output and name rules come first, then the mapping of
    // the directory to the root, and nothing is written before the commit. They are passed as a
    // list without a shell, so spaces and dollar signs in paths need no quoting.
    QStringList args{QStringLiteral("-report_about"), QStringLiteral("SORRY"),
                     QStringLiteral("-abort_on"), QStringLiteral("FAILURE"),
                     QStringLiteral("-outdev"), partial,
                     QStringLiteral("-volid"), volumeLabel,
                     QStringLiteral("-joliet"), QStringLiteral("on"),
                     QStringLiteral("-rockridge"), QStringLiteral("on"),
                     QStringLiteral("-compliance"), QStringLiteral("joliet_long_names"),
                     // No wildcard in any path: names are taken as they are.
                     QStringLiteral("-disk_pattern"), QStringLiteral("off"),
                     QStringLiteral("-iso_rr_pattern"), QStringLiteral("off"),
                     QStringLiteral("-map"), top, QStringLiteral("/")};
    // Removes the directory from the image's tree, not from the disk, so it must come after the
    // mapping and before the commit.
    if (QFileInfo::exists(top + QLatin1Char('/') + kLeftoverDirName))
        args << QStringLiteral("-rm_r") << QLatin1Char('/') + kLeftoverDirName << QStringLiteral("--");
    args << QStringLiteral("-commit");

    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(xorriso, args);
    if (!process.waitForStarted())
        throw Error(kind::General, QStringLiteral("xorriso could not be started: %1").arg(process.errorString()));
    // -1 waits without a limit; the default of 30 seconds could end the wait during a large
    // collection.
    process.waitForFinished(-1);
    // A crash and a non-zero exit code both count as failure. The part is deleted, and what
    // xorriso wrote to standard error goes into the message.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        QFile::remove(partial);
        const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        throw Error(kind::General, QStringLiteral("xorriso failed to write %1%2").arg(imageFile,
                                       said.isEmpty() ? QString() : QStringLiteral(":\n") + said));
    }
    // rename() replaces an older image in one step.
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(partial);
        throw Error(kind::File, QStringLiteral("cannot rename the image into place as %1").arg(imageFile));
    }
}

} // namespace vantry
