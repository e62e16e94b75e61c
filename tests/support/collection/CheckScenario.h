#pragma once
#include "collection/CollectionCheck.h"
#include "collection/CollectionWriter.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// A small clean collection for the collection check's tests; each case breaks one thing in it.
namespace vantry::testing {

struct Scenario {
    CollectionData data;
    bool files = false;                 // settings file, PDFs and disk directories
    QString lastIssue = QStringLiteral("1");
    // The places in the settings file; %1 is the collection's directory.
    QString pdfFiles = QStringLiteral("%1/PDF/");
    QString sourceFiles = QStringLiteral("%1/DISKS/");
    std::function<void(const QString&)> afterWriting; // damage done to the written files
};
using Mutation = std::function<void(Scenario&)>;

CollectionData cleanData();
// Runs SQL on a written table file; a failure fails the running test.
void runSql(const QString& tableFile, const char* sql);
void writeScenario(const QString& dir, const Scenario& s);
// "kind=n kind=n": the counts a case expects; every other kind must be 0.
QMap<QString, int> parseCounts(const QString& pairs);
// The counts and texts of the findings, for a failure message.
QString countsText(const CheckFindings& findings);
ArticleRow& articleWithId(Scenario& s, qint64 id);
// vantry-collection check with these arguments: its output and error text, and its status.
QString runCheck(const QStringList& arguments, int& status);

} // namespace vantry::testing
