// The row count a query knows at open, for statements whose ordering and limits
// the count has to see through.
#include "collection/CollectionWriter.h"
#include "data/Query.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vantry;

// Opens statements on one generated collection and compares the row count given right after
// opening with an expected number, then with the rows found by walking to the end. initTestCase
// writes the collection once into a temporary directory, and each data row runs on it with a Query
// of its own. The expected counts follow from the generated articles, so a change to those means
// working the counts out again.
class ResultCountTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        CollectionData d;
        d.authors = {{1, "Ann", ""}};
        for (int id = 1; id <= 300; ++id) {
            ArticleRow r;
            r.id = id;
            // Ids divisible by 3 become tips, 100 of the 300, which is what the condition row
            // expects.
            r.type = id % 3 ? QStringLiteral("Article") : QStringLiteral("Tip");
            r.title = id == 7 ? QStringLiteral("ORDER BY x LIMIT 2") : QStringLiteral("Title %1").arg(id);
            // Issue 1 gets ids 1 to 49 and issue 2 gets ids 50 to 99, so the compound statement
            // expects 49 + 50 = 99 rows.
            r.issue = 1 + id / 50;
            r.page = id % 50;
            d.articles.append(r);
        }
        writeCollection(dir_.path(), d);
    }

    void countAtOpen_data()
    {
        QTest::addColumn<QStringList>("statement");
        QTest::addColumn<int>("count");
        const QString order = QStringLiteral("ORDER BY ARTICLE.\"Issue #\", ARTICLE.\"Page Number\"");
        QTest::newRow("all, ordered") << QStringList{"SELECT * FROM ARTICLE", order} << 300;
        QTest::newRow("condition, ordered")
            << QStringList{"SELECT * FROM ARTICLE", "WHERE (ARTICLE.\"Article Type\" = \"Tip\")", order} << 100;
        QTest::newRow("limit after the ordering") << QStringList{"SELECT * FROM ARTICLE", order, "LIMIT 5"} << 5;
        // Skipping 295 of 300 rows leaves 5, fewer than the limit of 10.
        QTest::newRow("limit and offset")
            << QStringList{"SELECT * FROM ARTICLE ORDER BY ARTICLE.\"Article ID\" LIMIT 10 OFFSET 295"} << 5;
        QTest::newRow("ordering inside a subquery")
            << QStringList{"SELECT * FROM (SELECT * FROM ARTICLE ORDER BY ARTICLE.\"Title\" LIMIT 4)"} << 4;
        QTest::newRow("ordering words inside a string value")
            << QStringList{"SELECT * FROM ARTICLE WHERE ARTICLE.\"Title\" = \"ORDER BY x LIMIT 2\"", order} << 1;
        QTest::newRow("ends in a comment") << QStringList{"SELECT * FROM ARTICLE", order + " -- by issue"} << 300;
        QTest::newRow("a comment holding a quote")
            << QStringList{"SELECT * FROM ARTICLE -- it's every one", order} << 300;
        QTest::newRow("compound, ordered")
            << QStringList{"SELECT \"Article ID\" FROM ARTICLE WHERE ARTICLE.\"Issue #\" = 1",
                           "UNION ALL SELECT \"Article ID\" FROM ARTICLE WHERE ARTICLE.\"Issue #\" = 2",
                           "ORDER BY 1"}
            << 99;
    }

    void countAtOpen()
    {
        QFETCH(QStringList, statement);
        QFETCH(int, count);
        Query q;
        q.setDatabaseDir(dir_.path());
        q.setSql(statement);
        q.open();
        QCOMPARE(q.rowCount(), count);
        int rows = 0;
        // rows also counts the step that sets eof, so 5 rows end with rows at 6. The bound of 400
        // lies above the 301 steps the longest result needs and ends the loop if eof is never set.
        for (q.first(); rows < 400; q.next()) {
            ++rows;
            if (q.eof())
                break;
        }
        QCOMPARE(rows - 1, count); // the last next() stays on the last row and sets eof
    }
};

QTEST_MAIN(ResultCountTest)
#include "test_result_count.moc"
