// What the collection tool prints for a script, run as a shell user runs it:
// query's records alone in tsv and json, and every command's problem lists on
// standard output with only the failure itself on standard error.
#include "collection/CollectionWriter.h"
#include "collection/DemoCollection.h"
#include "TextCollection.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace vantry;

namespace {

// Runs vantry-collection as a process of its own and holds its output formats against one another:
// the text form is the measure for tsv, json and bibtex. The two output streams are kept apart,
// since the last test is about which of them a line goes to. The query and cite tests only read
// the demo collection written by initTestCase; the last test makes its own, with faults in them.
struct Finished {
    int status = -1;
    QString out;
    QString err;
};

// Any run that does not end normally gives status -1, which no test expects, so a tool that is
// missing, hangs or crashes fails at the status comparison. After a crash the output is still
// filled in; after a timeout it is empty.
Finished runTool(const QStringList& arguments)
{
    QProcess process;
    process.start(QDir(qEnvironmentVariable("VANTRY_TEST_BINARY_DIR")).filePath(QStringLiteral("vantry-collection")),
                  arguments);
    Finished result;
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) {
        // The process is ended and waited for here, so that the QProcess is not destroyed while
        // its program still runs.
        process.kill();
        process.waitForFinished(5000);
        return result;
    }
    // exitCode() means an exit status only after a normal exit; after a crash it must not be taken
    // for one.
    if (process.exitStatus() == QProcess::NormalExit)
        result.status = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Empty parts are dropped, so a final line feed adds no line and blank lines vanish: "a\n\nb\n"
// gives a and b.
QStringList linesOf(const QString& text) { return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

// Standard error without Qt's start-up chatter.
QStringList errorLines(const QString& err)
{
    QStringList lines;
    for (const QString& line : linesOf(err))
        if (!line.startsWith(QLatin1String("QStandardPaths:")))
            lines << line;
    return lines;
}

} // namespace

class TestToolReports : public QObject {
    Q_OBJECT

    QTemporaryDir demo_;

private slots:
    void initTestCase()
    {
        // runTool looks for the program in this directory, so without it every later test would
        // fail for a reason hard to read.
        QVERIFY(!qEnvironmentVariableIsEmpty("VANTRY_TEST_BINARY_DIR"));
        QVERIFY(demo_.isValid());
        writeCollection(demo_.path(), demoCollectionData());
    }

    // The default stays as it was; tsv is its table alone, json the same rows.
    void queryRecordsAlone_data()
    {
        QTest::addColumn<QStringList>("criteria");
        QTest::addColumn<int>("articles");
        QTest::newRow("an issue") << QStringList{"--issue", "3"} << 17;
        QTest::newRow("a type in small letters") << QStringList{"--type", "tip", "--issue", "2"} << 3;
        // The case without rows: tsv must still print its header line, and json an empty array.
        QTest::newRow("nothing found") << QStringList{"--issue", "100"} << 0;
    }
    void queryRecordsAlone()
    {
        QFETCH(QStringList, criteria);
        QFETCH(int, articles);
        const QStringList base = QStringList{"query", demo_.path()} + criteria;
        const Finished text = runTool(base);
        const Finished tsv = runTool(base + QStringList{"--format", "tsv"});
        const Finished json = runTool(base + QStringList{"--format", "json"});
        for (const Finished* run : {&text, &tsv, &json}) {
            QCOMPARE(run->status, 0);
            QVERIFY2(errorLines(run->err).isEmpty(), qPrintable(run->err));
        }

        const QStringList textLines = linesOf(text.out);
        QVERIFY(textLines.first().startsWith(QLatin1String("SELECT")));
        QCOMPARE(textLines.last(), QStringLiteral("%1 articles").arg(articles));
        const QString header = QStringLiteral("Article ID\tIssue #\tPage Number\tArticle Type\tTitle");
        const qsizetype table = textLines.indexOf(header);
        QVERIFY(table > 0);
        const QStringList tsvLines = linesOf(tsv.out);
        // The header and its rows, without the count line that ends the text form: 18 lines for 17
        // articles, and the header alone for none.
        QCOMPARE(tsvLines, textLines.mid(table, articles + 1));

        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json.out.toUtf8(), &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        const QJsonArray rows = document.array();
        QCOMPARE(rows.size(), articles);
        for (int i = 0; i < articles; ++i) {
            const QJsonObject row = rows[i].toObject();
            const QStringList cells = tsvLines[i + 1].split(QLatin1Char('\t'));
            QCOMPARE(QString::number(row.value(QStringLiteral("Article ID")).toInteger()), cells[0]);
            QCOMPARE(QString::number(row.value(QStringLiteral("Issue #")).toInteger()), cells[1]);
            QCOMPARE(row.value(QStringLiteral("Article Type")).toString(), cells[3]);
            QCOMPARE(row.value(QStringLiteral("Title")).toString(), cells[4]);
        }
    }

    // A CSL-JSON list of the same articles as the other formats, in their order.
    void citeJsonList()
    {
        const QStringList base = {"cite", demo_.path(), "--issue", "3"};
        const Finished text = runTool(base);
        const Finished bibtex = runTool(base + QStringList{"--format", "bibtex"});
        const Finished json = runTool(base + QStringList{"--format", "json"});
        QCOMPARE(json.status, 0);
        QJsonParseError error;
        const QJsonArray items = QJsonDocument::fromJson(json.out.toUtf8(), &error).array();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        const QStringList references = linesOf(text.out);
        // The text form prints one reference per line, which lets item i be compared with line i
        // below.
        QCOMPARE(items.size(), references.size());
        // With a single item the order would not be tested at all.
        QVERIFY(items.size() > 1);
        qsizetype at = 0;
        for (int i = 0; i < items.size(); ++i) {
            const QJsonObject item = items[i].toObject();
            QCOMPARE(item.value(QStringLiteral("type")).toString(), QStringLiteral("article-magazine"));
            QCOMPARE(item.value(QStringLiteral("container-title")).toString(), QStringLiteral("The Kalmora"));
            QCOMPARE(item.value(QStringLiteral("issue")).toString(), QStringLiteral("3"));
            QVERIFY(references[i].contains(item.value(QStringLiteral("title")).toString()));
            for (const QJsonValue author : item.value(QStringLiteral("author")).toArray())
                QVERIFY(references[i].contains(author.toObject().value(QStringLiteral("literal")).toString()));
            // Each search starts where the previous entry was found, so an entry that stands
            // earlier in the BibTeX output gives -1 and the order is tested along with the
            // presence.
            at = bibtex.out.indexOf(QStringLiteral("@article{%1,").arg(item.value(QStringLiteral("id")).toString()), at);
            QVERIFY2(at >= 0, qPrintable(item.value(QStringLiteral("id")).toString()));
        }
        const QJsonArray dateParts = items[0].toObject().value(QStringLiteral("issued")).toObject()
                                         .value(QStringLiteral("date-parts")).toArray();
        // CSL-JSON nests the date as a list of dates, each a list of parts: one date here, with
        // year and month and no day.
        QCOMPARE(dateParts, (QJsonArray{QJsonArray{1995, 9}}));

        // When nothing matches, a script still gets a valid JSON document.
        const Finished none = runTool({"cite", demo_.path(), "--issue", "100", "--format", "json"});
        QCOMPARE(none.out, QStringLiteral("[]\n"));
    }

    // check, image and text: each command's problem list on standard output,
    // the failure alone (image's) one line on standard error.
    void problemListsOnStandardOutput()
    {
        QTemporaryDir bad;
        CollectionData data = demoCollectionData();
        // One article with a type the check does not accept is enough to make `check` fail and
        // `image` refuse.
        data.articles[0].type = QStringLiteral("Bogus");
        writeCollection(bad.path(), data);

        const Finished check = runTool({"check", bad.path()});
        QCOMPARE(check.status, 1);
        QVERIFY2(check.out.contains(QLatin1String("Bogus")), qPrintable(check.out));
        QVERIFY2(errorLines(check.err).isEmpty(), qPrintable(check.err));

        const QString image = bad.filePath(QStringLiteral("disc.iso"));
        const Finished refused = runTool({"image", bad.path(), image});
        QCOMPARE(refused.status, 1);
        // `image` must print the very same list as `check`, character for character, so a script
        // can read either one in the same way.
        QCOMPARE(refused.out, check.out);
        QCOMPARE(errorLines(refused.err),
                 QStringList{"vantry-collection: no image written: the collection check found problems"});
        QVERIFY(!QFile::exists(image));

        QTemporaryDir texts;
        // The second article has an empty list where the first has a text. `text` reports missing
        // PDFs for this collection and still ends with 0, so here the list is information and not
        // a failure.
        testing::writeTextCollection(texts.path(), {{1, "Article", "Grids", 1, {"grid unit"}},
                                                    {2, "Article", "Lost", 1, {}}});
        const Finished text = runTool({"text", texts.path()});
        QCOMPARE(text.status, 0);
        QVERIFY2(text.out.contains(QLatin1String("Missing PDFs")), qPrintable(text.out));
        QVERIFY2(errorLines(text.err).isEmpty(), qPrintable(text.err));
    }
};

QTEST_MAIN(TestToolReports)
#include "test_tool_reports.moc"
