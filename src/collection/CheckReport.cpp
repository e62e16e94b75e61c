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
    if (!settingsFilePresent(dir))
        out << "No " << kSettingsFileName << " in " << where << ": the PDFs and companion disks were not checked.\n";
    if (findings.isEmpty())
        out << "No problems in " << where << ".\n";
    else
        out << findings.size() << (findings.size() == 1 ? " problem in " : " problems in ") << where << ".\n";
    return text;
}

QByteArray checkReportJson(const QString& dir, const CheckFindings& findings)
{
    QJsonObject counts;
    for (FindingKind kind : allFindingKinds())
        counts.insert(findingKindName(kind), countOf(findings, kind));
    QJsonArray list;
    for (const CheckFinding& f : findings)
        list.append(QJsonObject{{QStringLiteral("kind"), findingKindName(f.kind)}, {QStringLiteral("text"), f.text}});
    const QJsonObject report{{QStringLiteral("directory"), QDir::toNativeSeparators(dir)},
                             {QStringLiteral("settingsFile"), settingsFilePresent(dir)},
                             {QStringLiteral("clean"), findings.isEmpty()},
                             {QStringLiteral("total"), int(findings.size())},
                             {QStringLiteral("counts"), counts},
                             {QStringLiteral("findings"), list}};
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

} // namespace vantry
