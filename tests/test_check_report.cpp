// The collection check's report: grouped text and JSON.
#include "CheckScenario.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace vantry;
using namespace vantry::testing;

// Each test writes a scenario into its own temporary directory, runs the check on it and compares
// the outcome with the defects it planted. The first test calls checkCollection directly and then
// the command, so the finding order and the printed text are checked on the same data; the other
// two parse the JSON form. All command runs go through run(), which hands back the output and sets
// the exit status: 1 when there are findings, 0 when there are none.
class TestCheckReport : public QObject {
    Q_OBJECT

    QString run(const QStringList& arguments, int& status) { return runCheck(arguments, status); }

private slots:
    void findingsAreGroupedByKindInTheReport()
    {
        QTemporaryDir dir;
        Scenario s;
        s.data = cleanData();
        // Three defects in id order: a bad type on 5, an unknown author on 6, a bad type on 7. The
        // author finding must still come first, which row order alone would not give.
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
        // Dropping empty parts puts the first finding directly after its heading and makes last()
        // the summary line, not the empty piece after a final newline.
        const QStringList lines = run({dir.path()}, status).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(status, 1);
        // indexOf gives -1 when the heading is absent, so the next check stops the test and prints
        // the whole report. The "(2)" counts articles 5 and 7.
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
        // The hook takes away two PDFs that must already be on the disk. With the one stray
        // keyword this makes the expected total: 2 + 1 = 3.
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
        // The fallback is the opposite of the expected value, so a missing key fails too; the -1
        // fallbacks below do the same for counts.
        QCOMPARE(report["clean"].toBool(true), false);
        QCOMPARE(report["total"].toInt(), 3);
        QCOMPARE(report["settingsFile"].toBool(), true);
        const QJsonObject counts = report["counts"].toObject();
        // Every kind has an entry even when nothing was found, as "table" shows with its 0.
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
        // The option follows the directory here and precedes it in the test above, so both orders
        // have to work.
        const QJsonObject report = QJsonDocument::fromJson(run({dir.path(), "--json"}, status).toUtf8()).object();
        QCOMPARE(status, 0);
        QCOMPARE(report["clean"].toBool(false), true);
        QCOMPARE(report["total"].toInt(-1), 0);
        QVERIFY(report["findings"].toArray().isEmpty());
    }

};

QTEST_GUILESS_MAIN(TestCheckReport)
#include "test_check_report.moc"
