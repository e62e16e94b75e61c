// The collection check's report, as text or JSON.
#include "collection/CollectionCheck.h"
#include "core/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace vantry {

// Scans the whole list once for each kind in report order, so the lines come out grouped even if
// the caller's list is not. Within a kind the caller's order stays.
QString checkReportText(const QString& dir, const CheckFindings& findings)
{
    QString text;
    QTextStream out(&text);
    for (FindingKind kind : allFindingKinds()) {
        const int n = countOf(findings, kind);
        if (n == 0)
            continue;
        out << findingKindHeading(kind) << " (" << n << "):\n";
        for (const CheckFinding& f : findings)
            if (f.kind == kind)
                out << "  " << f.text << "\n";
    }
    const QString where = QDir::toNativeSeparators(dir);
    // Without this note, a report with no PDF or disk findings would read as if those had been
    // looked at and found in order.
    if (!settingsFilePresent(dir))
        out << "No " << kSettingsFileName << " in " << where << ": the PDFs and companion disks were not checked.\n";
    const int errors = errorCount(findings);
    // A finding that is not an error is a warning: 3 findings with 1 error end the report as "1
    // problem in DIR (2 warnings)."
    const int warnings = int(findings.size()) - errors;
    if (errors == 0)
        out << "No problems in " << where;
    else
        out << errors << (errors == 1 ? " problem in " : " problems in ") << where;
    if (warnings > 0)
        out << " (" << warnings << (warnings == 1 ? " warning" : " warnings") << ")";
    out << ".\n";
    return text;
}

QByteArray checkReportJson(const QString& dir, const CheckFindings& findings)
{
    QJsonObject counts;
    // Unlike the text, the counts hold each kind, with 0 where nothing was found, so a script can
    // read a key without testing for it first.
    for (FindingKind kind : allFindingKinds())
        counts.insert(findingKindName(kind), countOf(findings, kind));
    QJsonArray list;
    for (const CheckFinding& f : findings)
        list.append(QJsonObject{{QStringLiteral("kind"), findingKindName(f.kind)}, {QStringLiteral("text"), f.text}});
    // "total" leaves the warnings out, and "clean" stays true when warnings are all there is. When
    // "settingsFile" is false, a 0 for missing PDFs means not checked.
    const QJsonObject report{{QStringLiteral("directory"), QDir::toNativeSeparators(dir)},
                             {QStringLiteral("settingsFile"), settingsFilePresent(dir)},
                             {QStringLiteral("clean"), errorCount(findings) == 0},
                             {QStringLiteral("total"), errorCount(findings)},
                             {QStringLiteral("warnings"), int(findings.size()) - errorCount(findings)},
                             {QStringLiteral("counts"), counts},
                             {QStringLiteral("findings"), list}};
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

} // namespace vantry
