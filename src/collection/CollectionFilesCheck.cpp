// The PDFs and companion-disk directories a collection's articles reach.
#include "collection/CollectionCheck.h"
#include "collection/CollectionWriter.h"
#include "collection/DiscImage.h"
#include "collection/TextIndexCheck.h"
#include "collection/FindingText.h"
#include "core/NameInAnyCase.h"
#include "core/DocumentName.h"
#include "core/CollectionLayout.h"
#include "core/IniFile.h"
#include "core/Settings.h"
#include "core/SourceDirectoryName.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace vantry {
namespace {

using findingtext::describeUser;

// Brings paths to one spelling so that they can be compared as strings: absolute, without "." or
// ".." parts or doubled slashes. It works on the text alone, so the path need not exist and
// symbolic links are not resolved.
QString cleanAbsolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// A setting is a plain prefix: the directory it points into, and the start of the names there.
struct PrefixPlace {
    QDir dir;
    QString namePrefix;
};
PrefixPlace placeOf(const QString& prefix)
{
    // The added letter gives the probe a file name even when the prefix ends in a slash, and it is
    // chopped off again. "/c/pdf/" gives directory /c/pdf with an empty name prefix; "/c/pdf/AB"
    // gives the same directory with the prefix "AB".
    const QFileInfo probe(prefix + QLatin1Char('x'));
    return {QDir(probe.absolutePath()), probe.fileName().chopped(1)};
}

// Reports the candidates that no article leads to. Names that do not start with the prefix are
// ignored as none of the collection's business, and an empty prefix lets every name through.
// `wantPdf` both limits the candidates to .pdf names and picks the kind of finding.
void reportUnreached(const QFileInfoList& candidates, const QSet<QString>& reached, const QString& namePrefix,
                     bool wantPdf, CheckFindings& findings)
{
    // Maps the case-folded form of each reached path to its real spelling, for the hint below.
    // With A1.PDF expected and a1.pdf on the disk, the exact lookup fails but this one succeeds,
    // and the finding then names the spelling looked for.
    QHash<QString, QString> reachedByFolded;
    for (const QString& path : reached)
        reachedByFolded.insert(path.toCaseFolded(), path);
    for (const QFileInfo& info : candidates) {
        const QString name = info.fileName();
        if (!name.startsWith(namePrefix, Qt::CaseInsensitive))
            continue;
        if (wantPdf && !name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            continue;
        const QString path = cleanAbsolute(info.filePath());
        if (reached.contains(path))
            continue;
        QString text = QDir::toNativeSeparators(path);
        const QString sameButCase = reachedByFolded.value(path.toCaseFolded());
        if (!sameButCase.isEmpty())
            text += QStringLiteral(" (the program looks for %1: the letter case differs)").arg(QDir::toNativeSeparators(sameButCase));
        findings.append({wantPdf ? FindingKind::UnreachedPdf : FindingKind::UnreachedDirectory, text});
    }
}

// Works out the file View opens for each article, reports those missing, and then reports the PDFs
// at that place which no article led to.
void checkDocuments(const CollectionIndex& index, const Settings& values, CheckFindings& findings,
                    const ProgressReport& progress)
{
    qsizetype done = 0;
    QSet<QString> reached;
    for (const CheckedArticle& a : index.articles) {
        if (progress)
            progress(QStringLiteral("Checking PDFs"), ++done, index.articles.size());
        // The path is not added to the reached set either, so a PDF that belongs just to such an
        // article is reported as unreached.
        if (a.issue > values.lastIssue)
            continue; // View shows the not-available message instead
        const QString file = documentFileName(values.pdfFiles, a.type, a.issue, a.id);
        const QString path = cleanAbsolute(file);
        // Articles can share a document; a missing one is reported once, for the first article
        // that leads to it.
        if (reached.contains(path))
            continue;
        // Missing files are entered too, since the hint about letter case needs the path that was
        // looked for.
        reached.insert(path);
        if (!QFileInfo(file).isFile())
            findings.append({FindingKind::MissingPdf, QStringLiteral("%1 (View of %2)").arg(file, describeUser(a))});
    }
    const PrefixPlace place = placeOf(values.pdfFiles);
    reportUnreached(place.dir.entryInfoList(QDir::Files, QDir::Name), reached, place.namePrefix, true, findings);
}

// Collects the directories Source opens along with their parents, then compares both levels with
// what is on the disk: first the issue directories, then the article directories inside those that
// are reached.
void checkSourceDirectories(const CollectionIndex& index, const QString& sourceFiles, CheckFindings& findings,
                            const ProgressReport& progress)
{
    qsizetype done = 0;
    QSet<QString> reachedIssues;
    QSet<QString> reachedDirs;
    QSet<QString> reported;
    for (const CheckedArticle& a : index.articles) {
        if (progress)
            progress(QStringLiteral("Checking disk directories"), ++done, index.articles.size());
        // As the program finds it: in any letter case.
        const QString d = pathInAnyCase(sourceDirectoryFor(a.type, a.issue, a.directory, sourceFiles));
        if (d.isEmpty())
            continue;
        const QString path = cleanAbsolute(d);
        reachedDirs.insert(path);
        // For a directory ISSUE12/AB this enters ISSUE12, so an issue counts as reached as soon as
        // one of its articles leads into it.
        reachedIssues.insert(QFileInfo(path).absolutePath());
        // Needs a set of its own, because the path has already gone into `reachedDirs` above,
        // whether it exists or not.
        if (!QFileInfo(d).isDir() && !reported.contains(path)) {
            reported.insert(path);
            findings.append({FindingKind::MissingSourceDirectory, QStringLiteral("%1 (Source of %2)").arg(d, describeUser(a))});
        }
    }
    // Adding the word limits the search to names that start with ISSUE, so other directories
    // beside them are not reported.
    const PrefixPlace place = placeOf(sourceFiles + QStringLiteral("ISSUE"));
    const QFileInfoList issues = place.dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    reportUnreached(issues, reachedIssues, place.namePrefix, false, findings);
    for (const QFileInfo& issue : issues) {
        // An unreached issue directory has been reported as a whole above; listing its contents
        // too would repeat the same finding for every directory in it.
        if (!reachedIssues.contains(cleanAbsolute(issue.filePath())))
            continue;
        reportUnreached(QDir(issue.filePath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
                        reachedDirs, QString(), false, findings);
    }
}

// Compares canonical paths, so symbolic links are followed: a link within `top` that leads
// elsewhere counts as outside. If `top` itself does not exist, the answer is false.
bool isInside(const QString& path, const QString& top)
{
    const QString canonicalTop = QFileInfo(top).canonicalFilePath();
    // The place need not exist here; its nearest existing parent tells where it lies.
    QFileInfo place(path);
    // Climbs until something exists. For /c/pdf/new with just /c present it stops at /c. The
    // second condition ends the loop at the root, which is its own parent.
    while (!place.exists() && place.absolutePath() != place.absoluteFilePath())
        place = QFileInfo(place.absolutePath());
    const QString canonical = place.canonicalFilePath();
    // The slash keeps a sibling with a longer name apart: /data/col2 starts with /data/col but
    // does not lie in it.
    return !canonicalTop.isEmpty() && (canonical == canonicalTop || canonical.startsWith(canonicalTop + QLatin1Char('/')));
}

// What the tool's own interrupted commands leave in a collection's directory.
QStringList leftoverPartsIn(const QString& dir)
{
    // Hidden and system entries are asked for because the default listing leaves them out, and
    // with them names that start with a dot or links that lead nowhere.
    QStringList names = QDir(dir).entryList({QString::fromLatin1(kBuildStagingPrefix) + QLatin1Char('*'), QStringLiteral("*.part")},
                                            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

} // namespace

CheckFindings checkCollectionPlaces(const QString& dir)
{
    CheckFindings findings;
    const QStringList leftovers = QDir(dir).entryList({kLeftoverDirName}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : leftovers)
        findings.append({FindingKind::LeftoverDirectory, QDir::toNativeSeparators(QDir(dir).filePath(name))});
    for (const QString& name : leftoverPartsIn(dir))
        findings.append({FindingKind::LeftoverPart, QDir::toNativeSeparators(QDir(dir).filePath(name))});
    for (const DiscEntryProblem& p : discEntryProblems(dir))
        findings.append({p.warning ? FindingKind::DiscLink : FindingKind::DiscEntry,
                         QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(QDir(dir).filePath(p.path)), p.problem)});
    // The checks above need just the directory; those below need the settings, so a collection
    // without the file still gets the first ones.
    if (!settingsFilePresent(dir))
        return findings;
    const Settings settings = readSettings(dir);
    const std::pair<QString, QString> places[] = {{QStringLiteral("PdfFiles"), settings.pdfFiles},
                                                  {QStringLiteral("SourceFiles"), settings.sourceFiles}};
    const IniFile file = IniFile::load(settingsFilePath(dir));
    for (const auto& [key, value] : places) {
        if (!value.startsWith(QLatin1Char('/')) || isInside(value, dir))
            continue;
        // The words the file holds: a relative place that climbs out needs moving, not rewriting.
        const QString written = file.value(QStringLiteral("Vantry"), key).value_or(value).trimmed();
        // The advice depends on how the path is written. An absolute entry can be made relative,
        // but an entry such as ../pdf is relative already and still leads out, so there the files
        // have to move.
        findings.append({FindingKind::OutsidePlace,
                         written.startsWith(QLatin1Char('/'))
                             ? QStringLiteral("%1=%2: write it relative to the collection's directory").arg(key, written)
                             : QStringLiteral("%1=%2 leads to %3, outside the collection's directory: move it inside")
                                   .arg(key, written, QDir::toNativeSeparators(QDir::cleanPath(value)))});
    }
    return findings;
}

CheckFindings checkCollectionFiles(const QString& dir, const CollectionIndex& index, const ProgressReport& progress)
{
    CheckFindings findings;
    // With no articles read, nothing would count as reached and every PDF and disk directory would
    // be reported.
    if (!settingsFilePresent(dir) || !index.articlesRead)
        return findings;
    const Settings settings = readSettings(dir);
    checkDocuments(index, settings, findings, progress);
    checkSourceDirectories(index, settings.sourceFiles, findings, progress);
    for (const QString& problem : textIndexProblems(dir))
        findings.append({FindingKind::TextIndex, problem});
    return findings;
}

} // namespace vantry
