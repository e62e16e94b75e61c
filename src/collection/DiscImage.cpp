/*
 * Checks whether a collection's tree fits on a disc image, and has xorriso write that image with
 * Joliet and Rock Ridge names. The check walks the tree and lists entries that cannot be stored,
 * along with links that are only worth a warning. Writing does not run the check, so a caller who
 * wants it has to ask first. The image is built under a temporary name beside its target and
 * renamed once xorriso has succeeded and the data is synced, so a failed run leaves an older image
 * in place.
 */
#include "collection/DiscImage.h"
#include "collection/CollectionWriter.h"
#include "collection/Interrupts.h"
#include "core/CollectionLayout.h"
#include "data/TableFileWriter.h"
#include "platform/Error.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/prctl.h>

namespace vantry {
namespace {

// Joliet with long names holds 103 UTF-16 units a name (xorriso's joliet_long_names).
constexpr int JolietNameLimit = 103;

// Joliet holds a path of at most 240 bytes of UCS-2 from the root, its leading slash counted.
constexpr int JolietPathBytes = 240;

// Takes raw bytes, since a file name on Linux need not be UTF-8, and gives an empty string for a
// name that fits. Length is counted in UTF-16 units, so a character outside the basic plane counts
// as two.
QString nameProblem(const QByteArray& raw)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString name = decoder(raw);
    if (decoder.hasError())
        return QStringLiteral("a name that is not UTF-8");
    if (name.size() > JolietNameLimit)
        return QStringLiteral("name longer than %1 characters").arg(JolietNameLimit);
    for (const QChar c : name) {
        if (c.unicode() < 0x20)
            return QStringLiteral("a control character");
        if (QStringLiteral("*/:;?\\").contains(c))
            return QStringLiteral("the character %1").arg(c);
    }
    return {};
}

QString specialFileText(const std::filesystem::file_status& status)
{
    switch (status.type()) {
    case std::filesystem::file_type::fifo: return QStringLiteral("a FIFO");
    case std::filesystem::file_type::socket: return QStringLiteral("a socket");
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character: return QStringLiteral("a device");
    default: return QStringLiteral("neither a file nor a directory");
    }
}

// A path as a terminal can show it: bytes that are not UTF-8 as \\xNN.
QString shownPath(const QByteArray& raw)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(raw);
    if (!decoder.hasError())
        return text;
    QString shown;
    // One bad byte has the whole path escaped byte by byte: the bytes C3 A9 FF become
    // \xc3\xa9\xff, although the first two alone would be a valid letter.
    for (const char c : raw)
        shown += uchar(c) < 0x80 ? QString(QLatin1Char(c)) : QStringLiteral("\\x%1").arg(uchar(c), 2, 16, QLatin1Char('0'));
    return shown;
}

// Compares the paths as text and never asks the disk; `top` must already be normalized. With top
// /c, the path /c/a/../../x becomes /x, which is ../x from the top and so outside, while /c/a/../b
// is b and inside.
bool lexicallyInside(const std::filesystem::path& path, const std::filesystem::path& top)
{
    const auto relative = path.lexically_normal().lexically_relative(top);
    return !relative.empty() && *relative.begin() != "..";
}

// Where a link leads, read as a disc's reader would: an absolute target is the
// reader's own file, a relative one is taken from the link's directory.
QString linkProblem(const std::filesystem::path& link, const std::filesystem::path& top)
{
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(link, error);
    const QString shown = QFile::decodeName(QByteArray::fromStdString(target.native()));
    // Judges only where the target would lie, not whether something is there. A link that cannot
    // be read counts as a problem too.
    if (error || target.is_absolute() || !lexicallyInside(link.parent_path() / target, top))
        return QStringLiteral("a symbolic link to %1, outside the collection").arg(shown);
    return {};
}

} // namespace

// Gives at most one problem per entry, sorted by path. An entry with a problem or a warning is not
// descended into.
QList<DiscEntryProblem> discEntryProblems(const QString& dir)
{
    QList<DiscEntryProblem> problems;
    namespace fs = std::filesystem;
    // Absolute and normalized, as the comparisons in lexicallyInside() need it.
    const fs::path top = fs::path(QFile::encodeName(QFileInfo(dir).absoluteFilePath()).toStdString()).lexically_normal();
    std::error_code error;
    fs::recursive_directory_iterator it(top, fs::directory_options::skip_permission_denied, error), end;
    for (; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        const QByteArray relativeBytes = QByteArray::fromStdString(path.lexically_relative(top).native());
        const QString relative = shownPath(relativeBytes);
        const QByteArray name = QByteArray::fromStdString(path.filename().native());
        // Passed over only directly below the top; an entry with such a name deeper in the tree is
        // checked like any other.
        if (it.depth() == 0
            && (relative == kLeftoverDirName || name.startsWith(kBuildStagingPrefix) || name.endsWith(".part"))) {
            // Without this the walk would still go into the directory after `continue`.
            it.disable_recursion_pending();
            continue;
        }
        auto add = [&](const QString& problem, bool warning = false) {
            problems.append({relative, problem, warning});
            it.disable_recursion_pending(); // what lies below would only repeat it
        };
        // Does not follow links, so a link is judged as a link and not by what it points to.
        const fs::file_status status = it->symlink_status(error);
        if (error)
            break;
        // The name comes first for a reason: once it has passed, `relative` is the decoded text
        // and not the longer escaped form, so its size can be used for the path's length.
        // Directories with bad names are not entered, so the parents have passed as well.
        if (const QString problem = nameProblem(name); !problem.isEmpty()) {
            add(problem);
        } else if (const qsizetype bytes = 2 * (1 + relative.size()); bytes > JolietPathBytes) {
            // A relative path of 119 units takes 2 * (1 + 119) = 240 bytes and fits; one of 120
            // takes 242 and is reported.
            add(QStringLiteral("a path of %1 bytes in Joliet, over its %2").arg(bytes).arg(JolietPathBytes));
        } else if (fs::is_symlink(status)) {
            const QString problem = linkProblem(path, top);
            if (!problem.isEmpty())
                add(problem);
            else
                add(QStringLiteral("a symbolic link (Rock Ridge keeps it; systems that read Joliet do not see it)"), true);
        } else if (!fs::is_regular_file(status) && !fs::is_directory(status)) {
            add(QStringLiteral("%1 (a disc holds files, directories and links)").arg(specialFileText(status)));
        }
    }
    // An error ends the walk. What was found until then is kept, and this entry, having no path,
    // sorts to the front.
    if (error)
        problems.append({QString(), QStringLiteral("cannot read the collection's directory tree: %1")
                                        .arg(QString::fromLocal8Bit(error.message().c_str())), false});
    // The order in which a directory is read is not specified; sorting makes the list the same
    // from run to run.
    std::sort(problems.begin(), problems.end(),
              [](const DiscEntryProblem& a, const DiscEntryProblem& b) { return a.path < b.path; });
    return problems;
}

// Leaves the warnings out, so a link that stays inside the collection does not count against the
// image.
QStringList namesTheImageCannotHold(const QString& dir)
{
    QStringList problems;
    for (const DiscEntryProblem& p : discEntryProblems(dir))
        if (!p.warning)
            problems.append(QStringLiteral("%1: %2").arg(p.path, p.problem));
    return problems;
}

bool isValidVolumeLabel(const QString& label)
{
    // Static, so the expression is built once and reused by later calls.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
    return valid.match(label).hasMatch();
}

// Returns the warnings of a successful xorriso run; a failure at any step raises Error. The inputs
// are tested before anything is written or removed.
QStringList writeDiscImage(const QString& dir, const QString& imageFile, const QString& volumeLabel)
{
    const QFileInfo source(dir);
    if (!source.isDir())
        throw Error(kind::File, QStringLiteral("%1 is not a directory").arg(dir));
    if (!isValidVolumeLabel(volumeLabel))
        throw Error(kind::General, QStringLiteral("the volume label %1 is not 1 to 32 letters, digits, '_' or '-'")
                                       .arg(volumeLabel));
    const QString target = QFileInfo(imageFile).absoluteFilePath();
    const QString top = source.canonicalFilePath();
    // Links are resolved on both sides, so an image path that leads into the collection through a
    // link is noticed. The directory is resolved and not the image itself, which may not exist
    // yet.
    const QString targetDir = QFileInfo(QFileInfo(target).absolutePath()).canonicalFilePath();
    // The slash keeps siblings apart: /data/disc2 starts with /data/disc but does not lie in it.
    if (targetDir == top || targetDir.startsWith(top + QLatin1Char('/')))
        throw Error(kind::General, QStringLiteral("the image %1 would lie inside the collection it holds").arg(imageFile));
    const QString xorriso = QStandardPaths::findExecutable(QStringLiteral("xorriso"));
    if (xorriso.isEmpty())
        throw Error(kind::General, QStringLiteral("xorriso is not installed (Debian package xorriso)"));

    // Beside the target, so that the rename at the end stays within one file system.
    const QString partial = target + QStringLiteral(".part");
    // A partial file left by an earlier run would otherwise be opened by xorriso as its output
    // medium.
    QFile::remove(partial);
    // xorriso carries out its arguments in order, so the settings have to stand before -map, which
    // they affect. Reporting from WARNING up puts on standard error the lines that are collected
    // after the run.
    QStringList args{QStringLiteral("-report_about"), QStringLiteral("WARNING"),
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
    // Removes the directory from the image being composed, not from the disk. It has to come after
    // -map, which brings the whole tree in, and before -commit, which writes it.
    if (QFileInfo::exists(top + QLatin1Char('/') + kLeftoverDirName))
        args << QStringLiteral("-rm_r") << QLatin1Char('/') + kLeftoverDirName << QStringLiteral("--");
    args << QStringLiteral("-commit");

    // Set up before xorriso starts, so the partial file never exists without it.
    const RemovedOnInterrupt partialGoes(partial);
    QProcess process;
    // Keeps standard error apart, as it is read on its own for the failure message and the
    // warnings.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // Should the tool be killed outright, xorriso must not go on writing the image alone.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process.start(xorriso, args);
    if (!process.waitForStarted())
        throw Error(kind::General, QStringLiteral("xorriso could not be started: %1").arg(process.errorString()));
    // The process id is known only once the process has started, so this cannot move up.
    const EndedOnInterrupt xorrisoEnds(pid_t(process.processId()));
    // No time limit, since a large image may take long. QProcess goes on collecting output while
    // it waits, so xorriso does not block on a full pipe.
    process.waitForFinished(-1);
    // Both tests are needed: a process ended by a signal has no meaningful exit code.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        QFile::remove(partial);
        const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        // Passing both texts in one arg() call fills them in together, so a percent sign in the
        // first is not taken for a placeholder.
        throw Error(kind::General, QStringLiteral("xorriso failed to write %1%2").arg(imageFile,
                                       said.isEmpty() ? QString() : QStringLiteral(":\n") + said));
    }
    // An exit code of 0 does not mean silence: milder messages are handed to the caller instead of
    // being lost.
    QStringList warnings;
    for (const QString& line : QString::fromLocal8Bit(process.readAllStandardError()).split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("WARNING")) || line.contains(QLatin1String("SORRY")))
            warnings.append(line.trimmed());
    // Synced before the rename, or a crash could leave the final name on an image whose data never
    // reached the disk.
    if (!syncPath(partial)) {
        // Read before the file is removed, as that call may change errno.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(partial);
        throw Error(kind::File, QStringLiteral("cannot write the image %1: %2").arg(imageFile, reason));
    }
    // rename() replaces an older image in one step.
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        // The older image, if there was one, is still whole here; only the new file is given up.
        QFile::remove(partial);
        throw Error(kind::File, QStringLiteral("cannot rename the image into place as %1").arg(imageFile));
    }
    return warnings;
}

} // namespace vantry
