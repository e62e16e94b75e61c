/*
 * Writes small collections into temporary directories, breaks most of them in one chosen way, and
 * compares what the check reports with what that damage should cause. A data row carries a
 * Mutation that edits the Scenario before it is written, or stores a step in afterWriting that
 * damages the written files; the row's expected text, such as "table=1", gives a count per kind.
 * The check is called directly and again through the collection tool, whose exit status has to be
 * 1 for errors and 0 when there are none or only warnings. Tests share no directory or data, so
 * their order does not matter.
 */
#include "collection/CollectionCheck.h"
#include "collection/CollectionTool.h"
#include "collection/CollectionWriter.h"
#include "collection/DemoCollection.h"
#include "CheckScenario.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace vantry;
using namespace vantry::testing;

// addColumn and QFETCH look up Mutation's meta-type id, so the type has to be declared before
// either names it. The macro specialises a Qt template and therefore stands outside any namespace.
Q_DECLARE_METATYPE(Mutation)

class TestCollectionCheck : public QObject {
    Q_OBJECT

    QString run(const QStringList& arguments, int& status) { return runCheck(arguments, status); }

private slots:

    void demoCollectionIsClean()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        writeDemoCollection(dir.path());
        const CheckFindings findings = checkCollection(dir.path());
        // Its leftover directory is there on purpose: start-up removes it.
        QVERIFY2(findings.size() == 1 && findings.first().kind == FindingKind::LeftoverDirectory,
                 qPrintable(countsText(findings)));
        // A leftover directory is only a warning, so the tool returns 0 although the check above
        // did not come back empty.
        QCOMPARE(runCollectionTool({"check", dir.path()}), 0);
    }

    void findingsOfEachKind_data()
    {
        QTest::addColumn<Mutation>("mutation");
        QTest::addColumn<QString>("expected");

        // Turns on files before the row's own change runs, so that change sees the flag set and
        // can still override it. An empty Mutation is allowed and gives the plain collection with
        // files.
        auto withFiles = [](Mutation m) {
            return Mutation([m](Scenario& s) {
                s.files = true;
                if (m)
                    m(s);
            });
        };
        // Leaves the scenario's data alone and only stores f, which gets the collection's
        // directory once everything is written. It replaces any earlier afterWriting, so a row has
        // one such step.
        auto damage = [](std::function<void(const QString&)> f) {
            return Mutation([f](Scenario& s) { s.afterWriting = f; });
        };

        QTest::newRow("clean, tables only") << Mutation() << "";
        QTest::newRow("clean, with files") << withFiles({}) << "";

        // Tables
        QTest::newRow("table file missing") << damage([](const QString& d) { QFile::remove(d + "/KEYWORD.DB"); })
                                            << "table=1";
        // The file is there but holds 4096 letters, so opening it has to fail as a finding and not
        // end the check.
        QTest::newRow("table file not a database")
            << damage([](const QString& d) { write(d + "/AUTHOR.DB", QByteArray(4096, 'x')); }) << "table=1";
        // Two fields are gone but one finding is expected: the count is per table, not per field.
        QTest::newRow("article fields missing") << damage([](const QString& d) {
            runSql(d + "/ARTICLE.DB", "ALTER TABLE ARTICLE DROP COLUMN \"Summary\"; "
                                      "ALTER TABLE ARTICLE DROP COLUMN \"Directory\"");
        }) << "table=1";
        QTest::newRow("keyword field renamed") << damage([](const QString& d) {
            runSql(d + "/KEYWORD.DB", "ALTER TABLE KEYWORD RENAME COLUMN \"Keyword\" TO \"Word\"");
        }) << "table=1";
        // The index goes first because a column that an index still uses cannot be dropped; IF
        // EXISTS lets the script pass when there is no such index.
        QTest::newRow("author field missing") << damage([](const QString& d) {
            runSql(d + "/AUTHOR.DB", "DROP INDEX IF EXISTS AUTHOR_ID_NAME; ALTER TABLE AUTHOR DROP COLUMN \"NAME\"");
        }) << "table=1";

        // AUTHOR ids
        auto authorIds = [](QList<qint64> ids) {
            // Replaces the clean authors with one record per id. The lists below all keep 1, 2 and
            // 3, and their rows expect no unknown-author finding beside the one about ids.
            return Mutation([ids](Scenario& s) {
                s.data.authors.clear();
                for (qint64 id : ids)
                    s.data.authors.append({id, QStringLiteral("Author %1").arg(id), {}});
            });
        };
        QTest::newRow("author ids with a gap") << authorIds({1, 2, 3, 5}) << "author-ids=1";
        QTest::newRow("author ids starting at 0") << authorIds({0, 1, 2, 3}) << "author-ids=1";
        // One finding per gap: 4 is missing between 3 and 5, and 7 between 6 and 8, which makes
        // two.
        QTest::newRow("author ids with two gaps") << authorIds({1, 2, 3, 5, 6, 8}) << "author-ids=2";
        // CREATE TABLE AS SELECT copies the rows without keys or constraints, so the second author
        // 3 can be inserted, which a unique id would refuse.
        QTest::newRow("author id twice") << damage([](const QString& d) {
            runSql(d + "/AUTHOR.DB", "CREATE TABLE A2 AS SELECT * FROM AUTHOR; DROP TABLE AUTHOR; "
                                     "ALTER TABLE A2 RENAME TO AUTHOR; INSERT INTO AUTHOR VALUES (3, 'Again', '')");
        }) << "author-ids=1";

        // Authors of articles
        QTest::newRow("unknown author") << Mutation([](Scenario& s) { articleWithId(s, 5).author3 = 9; })
                                        << "unknown-author=1";
        // Findings count per bad reference, whichever of the author fields holds it: 4 in author1
        // of one article and 100000 in author2 of another give two.
        QTest::newRow("two unknown authors") << Mutation([](Scenario& s) {
            articleWithId(s, 1).author1 = 4;
            articleWithId(s, 4).author2 = 100000;
        }) << "unknown-author=2";
        QTest::newRow("negative author means none")
            << Mutation([](Scenario& s) { articleWithId(s, 5).author2 = -1; }) << "";
        // Without the AUTHOR table no author id can be looked up. The missing table is then the
        // one finding, and the 9 in author3 must not add another.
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
            // An empty type counts as outside the six too, which brings the row to three.
            articleWithId(s, 7).type = "";
        }) << "article-type=3";
        QTest::newRow("title of 65 characters") << Mutation([](Scenario& s) { articleWithId(s, 5).title = QString(65, 'T'); })
                                                << "field-too-long=1";
        QTest::newRow("title of 64 characters") << Mutation([](Scenario& s) { articleWithId(s, 5).title = QString(64, 'T'); })
                                                << "";
        // The emoji takes two UTF-16 units, so this title has a QString size of 128. It passes
        // because the limit of 64 counts characters, not units.
        QTest::newRow("64 characters outside the BMP") << Mutation([](Scenario& s) {
            articleWithId(s, 5).title = QString::fromUtf8("\U0001F600").repeated(64);
        }) << "";
        QTest::newRow("directory of 9 characters")
            << Mutation([](Scenario& s) { articleWithId(s, 5).directory = "ABCDEFGHI"; }) << "field-too-long=1";
        // One value can break two rules: the text is not one of the six types and, at 9
        // characters, is one too long. Both findings are expected.
        QTest::newRow("type of 9 characters is also outside the six")
            << Mutation([](Scenario& s) { articleWithId(s, 5).type = "Articles!"; }) << "article-type=1 field-too-long=1";
        // The keyword hangs on article 5, which exists, so the length is all that is wrong; 28
        // characters still pass in the next row.
        QTest::newRow("keyword of 29 characters")
            << Mutation([](Scenario& s) { s.data.keywords.append({5, QString(29, 'k')}); }) << "field-too-long=1";
        QTest::newRow("keyword of 28 characters")
            << Mutation([](Scenario& s) { s.data.keywords.append({5, QString(28, 'k')}); }) << "";

        // Ids and keywords
        QTest::newRow("duplicate article id") << damage([](const QString& d) {
            // The copied table has no key, so rows can be repeated. The first INSERT doubles
            // articles 1 and 5, the second adds a third copy of 1. Two findings are expected, one
            // per repeated id and not one per extra row.
            runSql(d + "/ARTICLE.DB", "CREATE TABLE A2 AS SELECT * FROM ARTICLE; DROP TABLE ARTICLE; "
                                      "ALTER TABLE A2 RENAME TO ARTICLE; "
                                      "INSERT INTO ARTICLE SELECT * FROM ARTICLE WHERE \"Article ID\" IN (1, 5); "
                                      "INSERT INTO ARTICLE SELECT * FROM ARTICLE WHERE \"Article ID\" = 1 LIMIT 1");
        }) << "duplicate-article-id=2";
        // Both keywords of article 99 make one finding and the keyword of article 0 makes another,
        // so the count is per missing article.
        QTest::newRow("keywords of missing articles") << Mutation([](Scenario& s) {
            s.data.keywords.append({99, "Lost"});
            s.data.keywords.append({99, "Found"});
            s.data.keywords.append({0, "Nobody"});
        }) << "orphan-keyword=2";
        // With ARTICLE gone every keyword would look orphaned; the check has to report the table
        // alone.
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
        // Several tips open the same document, so a count per article would give more than one
        // here.
        QTest::newRow("shared tip PDF missing counts once")
            << withFiles([](Scenario& s) { s.afterWriting = [](const QString& d) { QFile::remove(d + "/PDF/T001.PDF"); }; })
            << "missing-pdf=1";
        QTest::newRow("PDF in other letter case") << withFiles([](Scenario& s) {
            s.afterWriting = [](const QString& d) { QFile::rename(d + "/PDF/C001.PDF", d + "/PDF/c001.pdf"); };
        }) << ""; // the program finds names in any letter case
        QTest::newRow("LastIssue one higher needs issue 2's PDFs")
            << withFiles([](Scenario& s) { s.lastIssue = "2"; }) << "missing-pdf=3";
        // The text is read with its base prefix, so 0x1 means 1 and the collection stays clean.
        QTest::newRow("LastIssue in hexadecimal") << withFiles([](Scenario& s) { s.lastIssue = "0x1"; }) << "";
        // The fallback of 12 reaches issue 2 as well, so the same number of documents is missing
        // as in the row that sets 2.
        QTest::newRow("LastIssue that does not convert means 12")
            << withFiles([](Scenario& s) { s.lastIssue = "one"; }) << "missing-pdf=3";
        QTest::newRow("PDF no article opens") << withFiles([](Scenario& s) {
            s.afterWriting = [](const QString& d) { write(d + "/PDF/0099.PDF", "%PDF"); };
        }) << "unreached-pdf=1";
        // With issue 1 as the last, this document is out of reach and counts like a stray file.
        QTest::newRow("PDF past LastIssue") << withFiles([](Scenario& s) {
            s.afterWriting = [](const QString& d) { write(d + "/PDF/0005.PDF", "%PDF"); };
        }) << "unreached-pdf=1";
        // Only names ending in PDF are candidates for an unreached document.
        QTest::newRow("other files beside the PDFs") << withFiles([](Scenario& s) {
            s.afterWriting = [](const QString& d) { write(d + "/PDF/README.TXT", "notes"); };
        }) << "";

        // Companion disks
        QTest::newRow("article directory missing") << withFiles([](Scenario& s) {
            s.afterWriting = [](const QString& d) { QDir(d + "/DISKS/ISSUE01/GRIDS").removeRecursively(); };
        }) << "missing-source-directory=1";
        QTest::newRow("directory in other letter case") << withFiles([](Scenario& s) {
            articleWithId(s, 1).directory = "Grids";
        }) << ""; // found as GRIDS, as the program finds it
        // The directory of issue 2 is wanted even though its PDFs are not, as the LastIssue rows
        // show: LastIssue does not limit the companion disks.
        QTest::newRow("issue directory missing") << withFiles([](Scenario& s) {
            s.afterWriting = [](const QString& d) { QDir(d + "/DISKS/ISSUE02").removeRecursively(); };
        }) << "missing-source-directory=1";
        // ISSUE03 is reported once; the GRIDS directory inside it adds no second finding.
        QTest::newRow("issue directory no article opens") << withFiles([](Scenario& s) {
            s.afterWriting = [](const QString& d) { QDir().mkpath(d + "/DISKS/ISSUE03/GRIDS"); };
        }) << "unreached-directory=1";
        QTest::newRow("article directory no article opens") << withFiles([](Scenario& s) {
            s.afterWriting = [](const QString& d) { QDir().mkpath(d + "/DISKS/ISSUE02/OLD"); };
        }) << "unreached-directory=1";
        // TOOLS does not have the form of an issue directory's name, so it is ignored.
        QTest::newRow("other directories beside the issues") << withFiles([](Scenario& s) {
            s.afterWriting = [](const QString& d) { QDir().mkpath(d + "/DISKS/TOOLS"); };
        }) << "";

        // Where the collection can go
        QTest::newRow("places relative to the collection") << withFiles([](Scenario& s) {
            s.pdfFiles = QStringLiteral("PDF/");
            s.sourceFiles = QStringLiteral("./DISKS/");
        }) << "";
        // The source directories are now looked for at the outside place and not in the
        // collection's DISKS, so four missing directories come with the one finding about the
        // place.
        QTest::newRow("absolute place outside the collection is a warning") << withFiles([](Scenario& s) {
            s.sourceFiles = QStringLiteral("%1/../elsewhere/DISKS/");
        }) << "outside-place=1 missing-source-directory=4";
        // The directory below it is not counted separately, so the nested pair gives one finding.
        QTest::newRow("leftover directory is a warning") << Mutation([](Scenario& s) {
            s.afterWriting = [](const QString& d) { QDir().mkpath(d + "/$$TEMP/SUB"); };
        }) << "leftover-directory=1";
        // This scenario leaves files off, so ISSUE09, which no article opens, goes unreported.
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
        // The first row passes an empty Mutation, and calling an empty std::function throws.
        if (mutation)
            mutation(scenario);
        writeScenario(dir.path(), scenario);
        // A failed QVERIFY inside writeScenario returns from that helper only, so the test has to
        // stop here itself instead of checking a half-written collection.
        if (QTest::currentTestFailed())
            return;

        const CheckFindings findings = checkCollection(dir.path());
        const QMap<QString, int> counts = parseCounts(expected);
        // Goes through every kind, not just the expected ones: value() gives 0 for a kind the row
        // does not name, so any extra finding fails the row.
        for (FindingKind kind : allFindingKinds())
            QVERIFY2(countOf(findings, kind) == counts.value(findingKindName(kind)),
                     qPrintable(findingKindName(kind) + ": " + countsText(findings)));
        // Works from the expected counts, not from the findings, so the exit status is tested
        // independently. A row with only "leftover-directory=1" gives false and wants status 0;
        // "table=1" gives true and wants 1.
        const bool errors = std::any_of(counts.keyBegin(), counts.keyEnd(), [](const QString& name) {
            for (FindingKind kind : allFindingKinds())
                if (findingKindName(kind) == name)
                    return !isWarning(kind);
            return true;
        });
        QCOMPARE(runCollectionTool({"check", dir.path()}), errors ? 1 : 0);
    }

    void badUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("expected");
        // Status 2 stands for a command line that is wrong in itself, 1 for a check that fails or
        // finds errors.
        QTest::newRow("no directory") << QStringList{} << 2;
        QTest::newRow("only --json") << QStringList{"--json"} << 2;
        QTest::newRow("two directories") << QStringList{"a", "b"} << 2;
        QTest::newRow("unknown option") << QStringList{".", "--fix"} << 2;
        // Not a usage error: the check cannot run, a failure like any other.
        QTest::newRow("no such directory") << QStringList{"/nonexistent/collection"} << 1;
    }
    void badUsage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, expected);
        // Starts at a value no row expects, so a status that was never set cannot pass.
        int status = -1;
        const QString output = run(arguments, status);
        QCOMPARE(status, expected);
        QVERIFY(!output.isEmpty());
    }

    // Each check reads its own collection's settings: a check before it leaves nothing behind.
    void eachCheckReadsItsOwnSettings()
    {
        QTemporaryDir clean, later;
        Scenario s;
        s.data = cleanData();
        s.files = true;
        writeScenario(clean.path(), s);
        s.lastIssue = "2"; // three more documents wanted, none written
        // The same scenario is written twice, so LastIssue is the sole difference between the two
        // collections.
        writeScenario(later.path(), s);
        QVERIFY(checkCollection(clean.path()).isEmpty());
        const CheckFindings findings = checkCollection(later.path());
        QCOMPARE(countOf(findings, FindingKind::MissingPdf), 3);
        // Together with the line above this proves that there is nothing but the three missing
        // documents.
        QCOMPARE(findings.size(), 3);
        // Checking the first collection again catches the opposite leak: a remembered LastIssue of
        // 2 would now report missing documents here.
        QVERIFY(checkCollection(clean.path()).isEmpty());
    }
};

// The class is declared in a source file, so the generated moc code has to be included after it,
// as the next line does.
QTEST_MAIN(TestCollectionCheck)
#include "test_collection_check.moc"
