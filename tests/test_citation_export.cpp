// Writing a whole list as citations: the file is the records of every row, or,
// when the export is stopped or fails, nothing changes on the disk.
#include "browser/CitationExport.h"
#include "collection/CollectionWriter.h"
#include "data/CitedArticleRow.h"
#include "data/Query.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vantry;

namespace {

// Enough rows that a full export reports more than twice, as the never-stopped cases demand, and
// that a stop at the third report still falls short of the last row.
constexpr int Articles = 1500;

// A file that cannot be opened gives the marker "<missing>", so a file that was never written and
// one that was written empty do not compare equal.
QByteArray fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// Checks writeCitationFile against one collection of 1500 articles, which initTestCase writes and
// opens once for all tests. The tests only read query_ and authors_, and each exports into a
// temporary directory of its own, so they do not depend on each other's order. A finished file is
// compared byte for byte with expected(), which joins the records one by one. A stopped or failed
// export is judged by its outcome and by what the directory holds afterwards.
class CitationExportTest : public QObject {
    Q_OBJECT
    QTemporaryDir collection_;
    // Declared after collection_ and so destroyed before it, while the directory with its database
    // still exists.
    Query query_;
    AuthorList authors_;

    // What the export must write: each row's record, a blank line between them.
    QByteArray expected(CitationFormat format)
    {
        QByteArray out;
        // The separator goes in front of every row but the first, so nothing follows the last
        // record.
        for (int row = 0; row < query_.rowCount(); ++row)
            out += (row ? "\n" : "") + citationRecord(citedArticleAt(query_, row, authors_), format).toUtf8();
        return out;
    }

private slots:
    // Qt Test runs this once before the other functions and skips them when a check in it fails,
    // so no test works on a half-built collection.
    void initTestCase()
    {
        CollectionData d;
        d.authors = {{1, "Ann Archer", ""}, {2, "Bo Brand", ""}};
        for (int id = 1; id <= Articles; ++id) {
            ArticleRow r;
            r.id = id;
            r.type = QStringLiteral("Article");
            r.title = QStringLiteral("Title %1").arg(id);
            r.issue = 1 + id / 20;
            r.page = id % 20;
            // Alternates between the two authors above: id 1 gives author 2, id 2 gives author 1.
            // Every article thus names an author that the directory holds.
            r.author1 = 1 + id % 2;
            d.articles.append(r);
        }
        writeCollection(collection_.path(), d);
        query_.setDatabaseDir(collection_.path() + QLatin1Char('/'));
        query_.setSql({QStringLiteral("SELECT * FROM ARTICLE")});
        query_.open();
        QCOMPARE(query_.rowCount(), Articles);
        loadAuthorDirectory(authors_, collection_.path() + QLatin1Char('/'));
    }

    // Reported counts rise within the rows and end at all of them; an answer of
    // false stops at that report, leaving the earlier file and nothing beside it.
    void reportsProgressAndStops_data()
    {
        // The index, counted from 0, of the report that is answered with false.
        QTest::addColumn<int>("stopAtReport"); // -1: never
        QTest::addColumn<bool>("earlierFile");
        QTest::newRow("never stopped, new file") << -1 << false;
        QTest::newRow("never stopped, over an earlier file") << -1 << true;
        QTest::newRow("stopped before a record, new file") << 0 << false;
        QTest::newRow("stopped before a record, earlier file") << 0 << true;
        QTest::newRow("stopped part way, earlier file") << 2 << true;
        QTest::newRow("stopped part way, new file") << 2 << false;
    }
    void reportsProgressAndStops()
    {
        QFETCH(int, stopAtReport);
        QFETCH(bool, earlierFile);
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("list.ris"));
        const QByteArray earlier = "an earlier file, to be kept unless the export ends";
        if (earlierFile) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(earlier);
        }
        QList<qint64> reported;
        bool totalsRight = true;
        const CitationExportEnd end =
            writeCitationFile(path, query_, authors_, CitationFormat::Ris, [&](qint64 done, qint64 total) {
                // Collected in a flag because QVERIFY leaves its function with a plain return,
                // which a lambda returning bool cannot do.
                totalsRight = totalsRight && total == Articles;
                reported.append(done);
                // After the append, size() - 1 is the index of this report. With stopAtReport 2
                // the third report gives 3 - 1 = 2 and is answered with false; with -1 no index
                // matches and the export runs to its end.
                return reported.size() - 1 != stopAtReport;
            });
        QVERIFY(totalsRight);
        QVERIFY(!reported.isEmpty());
        QCOMPARE(reported.first(), 0);
        for (qsizetype i = 1; i < reported.size(); ++i)
            QVERIFY(reported[i] > reported[i - 1] && reported[i] <= Articles);
        QVERIFY(end.failure.isEmpty());
        if (stopAtReport >= 0) {
            QCOMPARE(end.outcome, CitationExportEnd::Stopped);
            // No report may follow the one answered with false: a stop at index 2 leaves exactly
            // three.
            QCOMPARE(reported.size(), stopAtReport + 1);
            QVERIFY(reported.last() < Articles);
            QCOMPARE(fileText(path), earlierFile ? earlier : QByteArray("<missing>"));
        } else {
            QCOMPARE(end.outcome, CitationExportEnd::Written);
            QVERIFY(reported.size() > 2); // a live bar, not one report at the end
            QCOMPARE(reported.last(), Articles);
            QCOMPARE(fileText(path), expected(CitationFormat::Ris));
        }
        // No half-written file beside it.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
                 (earlierFile || stopAtReport < 0) ? QStringList{QStringLiteral("list.ris")} : QStringList{});
    }

    void writesEveryRecordInEitherFormat_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("RIS") << int(CitationFormat::Ris);
        QTest::newRow("BibTeX") << int(CitationFormat::Bibtex);
    }
    void writesEveryRecordInEitherFormat()
    {
        QFETCH(int, format);
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("list"));
        // Called without a progress function, which is optional.
        const CitationExportEnd end = writeCitationFile(path, query_, authors_, CitationFormat(format));
        QCOMPARE(end.outcome, CitationExportEnd::Written);
        QCOMPARE(fileText(path), expected(CitationFormat(format)));
    }

    // A place that cannot take the file fails with the reason and leaves nothing
    // behind.
    void aFailedWriteSaysWhy_data()
    {
        QTest::addColumn<QString>("place");
        QTest::newRow("no such directory") << QStringLiteral("missing/list.ris");
        QTest::newRow("a directory in the way") << QStringLiteral("taken");
    }
    void aFailedWriteSaysWhy()
    {
        QFETCH(QString, place);
        QTemporaryDir out;
        // Made for both rows, so the listing at the end is the same whichever place was tried.
        QVERIFY(QDir(out.path()).mkdir(QStringLiteral("taken")));
        const QString path = out.filePath(place);
        // Stays at -1 when the export fails before its first report, which is allowed here as
        // well.
        qint64 lastReport = -1;
        const CitationExportEnd end = writeCitationFile(path, query_, authors_, CitationFormat::Ris, [&](qint64 done, qint64) {
            lastReport = done;
            return true;
        });
        QCOMPARE(end.outcome, CitationExportEnd::Failed);
        QVERIFY(!end.failure.isEmpty());
        QVERIFY(lastReport < Articles); // never told it was all written
        // AllEntries lists directories too, so a "missing" directory created on the way would also
        // fail this.
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("taken")});
        QVERIFY(QFileInfo(out.filePath(QStringLiteral("taken"))).isDir());
    }
};

QTEST_MAIN(CitationExportTest)
#include "test_citation_export.moc"
