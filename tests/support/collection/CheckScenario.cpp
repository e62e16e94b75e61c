/*
 * Builds a collection on disk from a scenario, runs the check command on it in-process and turns
 * expected and actual findings into comparable forms. A case usually starts from cleanData(),
 * changes the data or sets afterWriting, calls writeScenario() and then checks the directory.
 * Helpers that use the QVERIFY family return early on failure, so a caller continues unless it
 * tests for that itself.
 */
#include "CheckScenario.h"
#include "TestFiles.h"
#include "collection/CollectionTool.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextStream>

#include <sqlite3.h>

namespace vantry::testing {
namespace {

// Written out by hand: what View and Source of the clean collection open, with LastIssue 1.
const char* const CleanPdfs[] = {"0001.PDF", "T001.PDF", "C001.PDF"};
// GRIDS and PRINT are the directories of articles 1 and 7 in cleanData(), each under the number of
// its issue, so a change there has to be matched here.
const char* const CleanDirs[] = {"ISSUE01/GRIDS", "ISSUE01/TIPTRIX", "ISSUE01/CLINIC", "ISSUE02/PRINT"};

} // namespace

CollectionData cleanData()
{
    CollectionData d;
    d.authors = {{1, "Ann Archer", "Ann writes about grids."}, {2, "Bo Brand", "Bo designs databases."},
                 {3, "Cy Cole", "Cy tests."}};
    auto article = [](qint64 id, const char* type, const char* dir, const char* title, qint64 a1, qint64 a2,
                      qint64 issue, qint64 page) {
        ArticleRow a;
        a.id = id;
        a.type = QString::fromLatin1(type);
        a.directory = QString::fromLatin1(dir);
        a.title = QString::fromLatin1(title);
        a.author1 = a1;
        a.author2 = a2;
        a.issue = issue;
        a.page = page;
        a.summary = "A summary.";
        return a;
    };
    d.articles = {article(1, "Article", "GRIDS", "Better Grids", 1, 0, 1, 4),
                  article(2, "Tip", "", "Quicker start-up", 2, 0, 1, 20),
                  article(3, "Tip", "", "Shorter names", 1, 0, 1, 21),
                  article(4, "Clinic", "", "Long file names", 1, 2, 1, 22),
                  article(5, "Article", "", "Threads without tears", 2, 0, 2, 6),
                  article(6, "Disk", "", "GRIDUTIL.ZIP", 1, 0, 2, 120),
                  article(7, "Article", "PRINT", "Print it", 3, 0, 2, 12)};
    d.keywords = {{1, "Grid"}, {1, "Printing"}, {2, "Start-up"}, {5, "Threads"}, {7, "Print"}};
    return d;
}

void runSql(const QString& tableFile, const char* sql)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(tableFile).constData(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    const QString text = QString::fromUtf8(message ? message : "");
    // The message is allocated by SQLite and must be released with its own function, which accepts
    // null. The text was copied first, and the database is closed before the verification, which
    // would return early.
    sqlite3_free(message);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(text));
}

void writeScenario(const QString& dir, const Scenario& s)
{
    writeCollection(dir, s.data);
    if (s.files) {
        // The inner arg() calls put the directory into each place first: "%1/PDF/" with /tmp/x
        // becomes /tmp/x/PDF/. The outer call fills its three markers in one pass, so a percent
        // sign in the directory is not expanded again.
        write(dir + "/vantrycd.ini", QStringLiteral("[Vantry]\nAcrobat=/bin/true\nPdfFiles=%1\n"
                                                    "SourceFiles=%2\nLastIssue=%3\n")
                                         .arg(s.pdfFiles.arg(dir), s.sourceFiles.arg(dir), s.lastIssue)
                                         .toUtf8());
        QVERIFY(QDir().mkpath(dir + "/PDF"));
        for (const char* pdf : CleanPdfs)
            write(dir + "/PDF/" + pdf, "%PDF-1.4\n");
        for (const char* d : CleanDirs)
            QVERIFY(QDir().mkpath(dir + "/DISKS/" + d));
    }
    // Runs last, so the damage lands on finished files and nothing written above can undo it.
    if (s.afterWriting)
        s.afterWriting(dir);
}

QMap<QString, int> parseCounts(const QString& pairs)
{
    QMap<QString, int> counts;
    // "a=2 b=1" gives a as 2 and b as 1. A count that is missing or not a number becomes 0, and
    // for a repeated kind the last one wins.
    for (const QString& pair : pairs.split(' ', Qt::SkipEmptyParts))
        counts.insert(pair.section('=', 0, 0), pair.section('=', 1).toInt());
    return counts;
}

QString countsText(const CheckFindings& findings)
{
    QStringList parts;
    for (FindingKind kind : allFindingKinds())
        if (countOf(findings, kind) > 0)
            parts << findingKindName(kind) + '=' + QString::number(countOf(findings, kind));
    for (const CheckFinding& f : findings)
        parts << "\n  " + f.text;
    return parts.join(' ');
}

ArticleRow& articleWithId(Scenario& s, qint64 id)
{
    for (ArticleRow& a : s.data.articles)
        if (a.id == id)
            return a;
    // Ends the test program, since there is no row to return a reference to. A returned reference
    // stays valid only while the article list is not resized.
    qFatal("no article %lld", qlonglong(id));
}

QString runCheck(const QStringList& arguments, int& status)
{
    QString out, err;
    QTextStream o(&out), e(&err);
    status = runCollectionTool(QStringList{QStringLiteral("check")} + arguments, o, e);
    // The streams buffer their output, so without the flushes the strings could still be
    // incomplete here.
    o.flush();
    e.flush();
    return out + err;
}

} // namespace vantry::testing
