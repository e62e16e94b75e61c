#include "app/ProgramValues.h"
#include "collection/CollectionCheck.h"
#include "collection/CollectionTool.h"
#include "collection/CollectionWriter.h"
#include "collection/DemoCollection.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <sqlite3.h>

#include <functional>

using namespace vantry;

namespace {

// A small collection that is clean; each case breaks one thing in it.
struct Scenario {
    CollectionData data;
    bool files = false;                 // settings file, PDFs and disk directories
    QString lastIssue = QStringLiteral("1");
    std::function<void(const QString&)> afterWriting; // damage done to the written files
};
using Mutation = std::function<void(Scenario&)>;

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

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
}

void runSql(const QString& tableFile, const char* sql)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(tableFile).constData(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    const QString text = QString::fromUtf8(message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(text));
}

// Written out by hand: what View and Source of the clean collection open, with LastIssue 1.
const char* const CleanPdfs[] = {"0001.PDF", "T001.PDF", "C001.PDF"};
const char* const CleanDirs[] = {"ISSUE01/GRIDS", "ISSUE01/TIPTRIX", "ISSUE01/CLINIC", "ISSUE02/PRINT"};

void writeScenario(const QString& dir, const Scenario& s)
{
    writeCollection(dir, s.data);
    if (s.files) {
        writeFile(dir + "/vantrycd.ini", QStringLiteral("[Vantry]\nAcrobat=/bin/true\nPdfFiles=%1/PDF/\n"
                                                        "SourceFiles=%1/DISKS/\nLastIssue=%2\n")
                                             .arg(dir, s.lastIssue)
                                             .toUtf8());
        QVERIFY(QDir().mkpath(dir + "/PDF"));
        for (const char* pdf : CleanPdfs)
            writeFile(dir + "/PDF/" + pdf, "%PDF-1.4\n");
        for (const char* d : CleanDirs)
            QVERIFY(QDir().mkpath(dir + "/DISKS/" + d));
    }
    if (s.afterWriting)
        s.afterWriting(dir);
}

// "kind=n kind=n": the counts a case expects; every other kind must be 0.
QMap<QString, int> parseCounts(const QString& pairs)
{
    QMap<QString, int> counts;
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
    qFatal("no article %lld", qlonglong(id));
}

} // namespace

Q_DECLARE_METATYPE(Mutation)

class TestCollectionCheck : public QObject {
    Q_OBJECT

    QString run(const QStringList& arguments, int& status)
    {
        QString out, err;
        QTextStream o(&out), e(&err);
        status = runCollectionCheck(arguments, o, e);
        o.flush();
        e.flush();
        return out + err;
    }

private slots:
    void init() { resetProgramValues(); }

    void demoCollectionIsClean()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        writeDemoCollection(dir.path());
        const CheckFindings findings = checkCollection(dir.path());
        QVERIFY2(findings.isEmpty(), qPrintable(countsText(findings)));
        QCOMPARE(runCollectionTool({"check", dir.path()}), 0);
    }

    void findingsOfEachKind_data()
    {
        QTest::addColumn<Mutation>("mutation");
        QTest::addColumn<QString>("expected");

        auto withFiles = [](Mutation m) {
            return Mutation([m](Scenario& s) {
                s.files = true;
                if (m)
                    m(s);
            });
        };
        auto damage = [](std::function<void(const QString&)> f) {
            return Mutation([f](Scenario& s) { s.afterWriting = f; });
        };

        QTest::newRow("clean, tables only") << Mutation() << "";
        QTest::newRow("clean, with files") << withFiles({}) << "";

        // Tables
        QTest::newRow("table file missing") << damage([](const QString& d) { QFile::remove(d + "/KEYWORD.DB"); })
                                            << "table=1";
        QTest::newRow("table file not a database")
            << damage([](const QString& d) { writeFile(d + "/AUTHOR.DB", QByteArray(4096, 'x')); }) << "table=1";
        QTest::newRow("article fields missing") << damage([](const QString& d) {
            runSql(d + "/ARTICLE.DB", "ALTER TABLE ARTICLE DROP COLUMN \"Summary\"; "
                                      "ALTER TABLE ARTICLE DROP COLUMN \"Directory\"");
        }) << "table=1";
        QTest::newRow("keyword field renamed") << damage([](const QString& d) {
            runSql(d + "/KEYWORD.DB", "ALTER TABLE KEYWORD RENAME COLUMN \"Keyword\" TO \"Word\"");
        }) << "table=1";
        QTest::newRow("author field missing") << damage([](const QString& d) {
            runSql(d + "/AUTHOR.DB", "ALTER TABLE AUTHOR DROP COLUMN \"NAME\"");
        }) << "table=1";

        // AUTHOR ids
        auto authorIds = [](QList<qint64> ids) {
            return Mutation([ids](Scenario& s) {
                s.data.authors.clear();
                for (qint64 id : ids)
                    s.data.authors.append({id, QStringLiteral("Author %1").arg(id), {}});
            });
        };
        QTest::newRow("author ids with a gap") << authorIds({1, 2, 3, 5}) << "author-ids=1";
        QTest::newRow("author ids starting at 0") << authorIds({0, 1, 2, 3}) << "author-ids=1";
        QTest::newRow("author ids with two gaps") << authorIds({1, 2, 3, 5, 6, 8}) << "author-ids=2";
        QTest::newRow("author id twice") << damage([](const QString& d) {
            runSql(d + "/AUTHOR.DB", "CREATE TABLE A2 AS SELECT * FROM AUTHOR; DROP TABLE AUTHOR; "
                                     "ALTER TABLE A2 RENAME TO AUTHOR; INSERT INTO AUTHOR VALUES (3, 'Again', '')");
        }) << "author-ids=1";

        // Authors of articles
        QTest::newRow("unknown author") << Mutation([](Scenario& s) { articleWithId(s, 5).author3 = 9; })
                                        << "unknown-author=1";
        QTest::newRow("two unknown authors") << Mutation([](Scenario& s) {
            articleWithId(s, 1).author1 = 4;
            articleWithId(s, 4).author2 = 100000;
        }) << "unknown-author=2";
        QTest::newRow("negative author means none")
            << Mutation([](Scenario& s) { articleWithId(s, 5).author2 = -1; }) << "";
        QTest::newRow("no unknown-author findings without AUTHOR")
            << Mutation([](Scenario& s) {
                   articleWithId(s, 5).author3 = 9;
                   s.afterWriting = [](const QString& d) { QFile::remove(d + "/AUTHOR.DB"); };
               })
            << "table=1";

        // Article types and sizes
        QTest::newRow("types outside the six") << Mutation([](Scenario& s) {
            articleWithId(s, 5).type = "article"; // compared exactly
            articleWithId(s, 6).type = "Tips";
            articleWithId(s, 7).type = "";
        }) << "article-type=3";
        QTest::newRow("title of 65 characters") << Mutation([](Scenario& s) { articleWithId(s, 5).title = QString(65, 'T'); })
                                                << "field-too-long=1";
        QTest::newRow("title of 64 characters") << Mutation([](Scenario& s) { articleWithId(s, 5).title = QString(64, 'T'); })
                                                << "";
        QTest::newRow("64 characters outside the BMP") << Mutation([](Scenario& s) {
            articleWithId(s, 5).title = QString::fromUtf8("\U0001F600").repeated(64);
        }) << "";
        QTest::newRow("directory of 9 characters")
            << Mutation([](Scenario& s) { articleWithId(s, 5).directory = "ABCDEFGHI"; }) << "field-too-long=1";
        QTest::newRow("type of 9 characters is also outside the six")
            << Mutation([](Scenario& s) { articleWithId(s, 5).type = "Articles!"; }) << "article-type=1 field-too-long=1";
        QTest::newRow("keyword of 29 characters")
            << Mutation([](Scenario& s) { s.data.keywords.append({5, QString(29, 'k')}); }) << "field-too-long=1";
        QTest::newRow("keyword of 28 characters")
            << Mutation([](Scenario& s) { s.data.keywords.append({5, QString(28, 'k')}); }) << "";

        // Ids and keywords
        QTest::newRow("duplicate article id") << damage([](const QString& d) {
            runSql(d + "/ARTICLE.DB", "CREATE TABLE A2 AS SELECT * FROM ARTICLE; DROP TABLE ARTICLE; "
                                      "ALTER TABLE A2 RENAME TO ARTICLE; "
                                      "INSERT INTO ARTICLE SELECT * FROM ARTICLE WHERE \"Article ID\" IN (1, 5); "
                                      "INSERT INTO ARTICLE SELECT * FROM ARTICLE WHERE \"Article ID\" = 1 LIMIT 1");
        }) << "duplicate-article-id=2";
        QTest::newRow("keywords of missing articles") << Mutation([](Scenario& s) {
            s.data.keywords.append({99, "Lost"});
            s.data.keywords.append({99, "Found"});
            s.data.keywords.append({0, "Nobody"});
        }) << "orphan-keyword=2";
        QTest::newRow("no orphan findings without ARTICLE")
            << Mutation([](Scenario& s) {
                   s.data.keywords.append({99, "Lost"});
                   s.afterWriting = [](const QString& d) { QFile::remove(d + "/ARTICLE.DB"); };
               })
            << "table=1";

        // Documents
        QTest::newRow("article PDF missing")
            << withFiles([](Scenario& s) { s.afterWriting = [](const QString& d) { QFile::remove(d + "/PDF/0001.PDF"); }; })
            << "missing-pdf=1";
        QTest::newRow("shared tip PDF missing counts once")
            << withFiles([](Scenario& s) { s.afterWriting = [](const QString& d) { QFile::remove(d + "/PDF/T001.PDF"); }; })
            << "missing-pdf=1";
        QTest::newRow("PDF in other letter case") << withFiles([](Scenario& s) {
            s.afterWriting = [](const QString& d) { QFile::rename(d + "/PDF/C001.PDF", d + "/PDF/c001.pdf"); };
        }) << "missing-pdf=1 unreached-pdf=1";
        QTest::newRow("LastIssue one higher needs issue 2's PDFs")
            << withFiles([](Scenario& s) { s.lastIssue = "2"; }) << "missing-pdf=3";
        QTest::newRow("LastIssue in hexadecimal") << withFiles([](Scenario& s) { s.lastIssue = "0x1"; }) << "";
        QTest::newRow("LastIssue that does not convert means 12")
            << withFiles([](Scenario& s) { s.lastIssue = "one"; }) << "missing-pdf=3";
        QTest::newRow("PDF no article opens") << withFiles([](Scenario& s) {
            s.afterWriting = [](const QString& d) { writeFile(d + "/PDF/0099.PDF", "%PDF"); };
        }) << "unreached-pdf=1";
        QTest::newRow("PDF past LastIssue") << withFiles([](Scenario& s) {
            s.afterWriting = [](const QString& d) { writeFile(d + "/PDF/0005.PDF", "%PDF"); };
        }) << "unreached-pdf=1";
        QTest::newRow("other files beside the PDFs") << withFiles([](Scenario& s) {
            s.afterWriting = [](const QString& d) { writeFile(d + "/PDF/README.TXT", "notes"); };
        }) << "";

        // Companion disks
        QTest::newRow("article directory missing") << withFiles([](Scenario& s) {
            s.afterWriting = [](const QString& d) { QDir(d + "/DISKS/ISSUE01/GRIDS").removeRecursively(); };
        }) << "missing-source-directory=1";
        QTest::newRow("directory in other letter case") << withFiles([](Scenario& s) {
            articleWithId(s, 1).directory = "Grids";
        }) << "missing-source-directory=1 unreached-directory=1";
        QTest::newRow("issue directory missing") << withFiles([](Scenario& s) {
            s.afterWriting = [](const QString& d) { QDir(d + "/DISKS/ISSUE02").removeRecursively(); };
        }) << "missing-source-directory=1";
        QTest::newRow("issue directory no article opens") << withFiles([](Scenario& s) {
            s.afterWriting = [](const QString& d) { QDir().mkpath(d + "/DISKS/ISSUE03/GRIDS"); };
        }) << "unreached-directory=1";
        QTest::newRow("article directory no article opens") << withFiles([](Scenario& s) {
            s.afterWriting = [](const QString& d) { QDir().mkpath(d + "/DISKS/ISSUE02/OLD"); };
        }) << "unreached-directory=1";
        QTest::newRow("other directories beside the issues") << withFiles([](Scenario& s) {
            s.afterWriting = [](const QString& d) { QDir().mkpath(d + "/DISKS/TOOLS"); };
        }) << "";
        QTest::newRow("without a settings file nothing on disk is checked") << Mutation([](Scenario& s) {
            s.afterWriting = [](const QString& d) { QDir().mkpath(d + "/DISKS/ISSUE09"); };
        }) << "";
    }
    void findingsOfEachKind()
    {
        QFETCH(Mutation, mutation);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Scenario scenario;
        scenario.data = cleanData();
        if (mutation)
            mutation(scenario);
        writeScenario(dir.path(), scenario);
        if (QTest::currentTestFailed())
            return;

        const CheckFindings findings = checkCollection(dir.path());
        const QMap<QString, int> counts = parseCounts(expected);
        for (FindingKind kind : allFindingKinds())
            QVERIFY2(countOf(findings, kind) == counts.value(findingKindName(kind)),
                     qPrintable(findingKindName(kind) + ": " + countsText(findings)));
        QCOMPARE(runCollectionTool({"check", dir.path()}), counts.isEmpty() ? 0 : 1);
    }

    void findingsAreGroupedByKindInTheReport()
    {
        QTemporaryDir dir;
        Scenario s;
        s.data = cleanData();
        articleWithId(s, 5).type = "Tips";
        articleWithId(s, 6).author1 = 7;
        articleWithId(s, 7).type = "Misc.";
        writeScenario(dir.path(), s);

        const CheckFindings findings = checkCollection(dir.path());
        QCOMPARE(findings.size(), 3);
        // Unknown authors come before article types, whatever the order of the rows.
        QCOMPARE(findings[0].kind, FindingKind::UnknownAuthor);
        QCOMPARE(findings[1].kind, FindingKind::ArticleType);
        QCOMPARE(findings[2].kind, FindingKind::ArticleType);

        int status = -1;
        const QStringList lines = run({dir.path()}, status).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(status, 1);
        const int heading = int(lines.indexOf(findingKindHeading(FindingKind::ArticleType) + " (2):"));
        QVERIFY2(heading >= 0, qPrintable(lines.join('\n')));
        QVERIFY(lines.value(heading + 1).startsWith("  article 5 \"Threads without tears\""));
        QVERIFY(lines.value(heading + 2).startsWith("  article 7 \"Print it\""));
        QVERIFY(lines.value(heading + 1).contains("\"Tips\""));
        QVERIFY(lines.contains(findingKindHeading(FindingKind::UnknownAuthor) + " (1):"));
        QCOMPARE(lines.last(), "3 problems in " + QDir::toNativeSeparators(dir.path()) + ".");
        QVERIFY(lines.contains("No vantrycd.ini in " + QDir::toNativeSeparators(dir.path())
                               + ": the PDFs and companion disks were not checked."));
    }

    void jsonHoldsTheCounts()
    {
        QTemporaryDir dir;
        Scenario s;
        s.data = cleanData();
        s.files = true;
        s.data.keywords.append({42, "Lost"});
        s.afterWriting = [](const QString& d) {
            QFile::remove(d + "/PDF/0001.PDF");
            QFile::remove(d + "/PDF/C001.PDF");
        };
        writeScenario(dir.path(), s);

        int status = -1;
        const QString output = run({"--json", dir.path()}, status);
        QCOMPARE(status, 1);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(output.toUtf8(), &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString() + "\n" + output));
        const QJsonObject report = doc.object();
        QCOMPARE(report["clean"].toBool(true), false);
        QCOMPARE(report["total"].toInt(), 3);
        QCOMPARE(report["settingsFile"].toBool(), true);
        const QJsonObject counts = report["counts"].toObject();
        QCOMPARE(counts.size(), allFindingKinds().size());
        QCOMPARE(counts["missing-pdf"].toInt(-1), 2);
        QCOMPARE(counts["orphan-keyword"].toInt(-1), 1);
        QCOMPARE(counts["table"].toInt(-1), 0);
        const QJsonArray findings = report["findings"].toArray();
        QCOMPARE(findings.size(), 3);
        QCOMPARE(findings[0].toObject()["kind"].toString(), "orphan-keyword");
        QVERIFY(findings[0].toObject()["text"].toString().contains("\"Lost\""));
        QCOMPARE(findings[1].toObject()["kind"].toString(), "missing-pdf");
    }

    void jsonOfACleanCollection()
    {
        QTemporaryDir dir;
        Scenario s;
        s.data = cleanData();
        s.files = true;
        writeScenario(dir.path(), s);
        int status = -1;
        const QJsonObject report = QJsonDocument::fromJson(run({dir.path(), "--json"}, status).toUtf8()).object();
        QCOMPARE(status, 0);
        QCOMPARE(report["clean"].toBool(false), true);
        QCOMPARE(report["total"].toInt(-1), 0);
        QVERIFY(report["findings"].toArray().isEmpty());
    }

    void badUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no directory") << QStringList{};
        QTest::newRow("only --json") << QStringList{"--json"};
        QTest::newRow("two directories") << QStringList{"a", "b"};
        QTest::newRow("unknown option") << QStringList{".", "--fix"};
        QTest::newRow("no such directory") << QStringList{"/nonexistent/collection"};
    }
    void badUsage()
    {
        QFETCH(QStringList, arguments);
        int status = -1;
        const QString output = run(arguments, status);
        QCOMPARE(status, 2);
        QVERIFY(!output.isEmpty());
    }

    void programValuesStayAsTheyWere()
    {
        QTemporaryDir dir;
        Scenario s;
        s.data = cleanData();
        s.files = true;
        writeScenario(dir.path(), s);
        programValues().pdfFiles = "/elsewhere/PDF/";
        programValues().lastIssue = 44;
        QVERIFY(checkCollection(dir.path()).isEmpty());
        QCOMPARE(programValues().pdfFiles, QString("/elsewhere/PDF/"));
        QCOMPARE(programValues().lastIssue, 44);
    }
};

QTEST_MAIN(TestCollectionCheck)
#include "test_collection_check.moc"
