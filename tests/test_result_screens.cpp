// A view reads the rows of a screen from the top down, wherever a jump has landed
// it, and the navigator's Prior walks back one row at a time: once a large result's
// keys are known, each of these costs about one read of a block, not one per row.
#include "KeyPassGate.h"
#include "collection/CollectionWriter.h"
#include "data/Connection.h"
#include "data/Dialect.h"
#include "data/ResultSet.h"
#include "data/Statements.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vantry;
using namespace vantry::testing;

namespace {

constexpr int Articles = 6000;
constexpr int Screen = 16;

// Rows `first` to `last` in that order, either way.
QList<int> rowsFrom(int first, int last)
{
    QList<int> rows;
    for (int r = first; first <= last ? r <= last : r >= last; r += first <= last ? 1 : -1)
        rows << r;
    return rows;
}

QList<int> screenAt(int top) { return rowsFrom(top, std::min(top + Screen, Articles) - 1); }

} // namespace

class ResultScreensTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        CollectionData d;
        d.authors = {{1, "Ann", ""}};
        for (int n = 1; n <= Articles; ++n) {
            ArticleRow r;
            r.id = (n * 7919) % 100003;
            r.type = QStringLiteral("Article");
            r.title = QStringLiteral("Title %1").arg(n);
            r.issue = 1 + n / 50;
            r.page = n % 7;
            d.articles.append(r);
        }
        writeCollection(dir_.path(), d);
    }

    void fewReadsForAScreenOrARunOfPrior_data()
    {
        QTest::addColumn<QList<int>>("before"); // read first, not counted
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("mostReads");
        QTest::newRow("the first screen") << QList<int>{} << screenAt(0) << 0;
        QTest::newRow("a screen in the middle") << QList<int>{} << screenAt(3000) << 1;
        QTest::newRow("the last screen") << QList<int>{} << screenAt(Articles - Screen) << 1;
        QTest::newRow("a screen cut by the end") << QList<int>{} << screenAt(Articles - 5) << 1;
        QTest::newRow("a screen into the last block") << QList<int>{} << screenAt(Articles - 250) << 1;
        QTest::newRow("the screen above the last") << screenAt(Articles - Screen) << screenAt(Articles - 2 * Screen) << 1;
        QTest::newRow("Prior from the last row") << QList<int>{} << rowsFrom(Articles - 1, Articles - 300) << 6;
        QTest::newRow("Prior from the middle") << QList<int>{3000} << rowsFrom(2999, 2700) << 6;
    }

    void fewReadsForAScreenOrARunOfPrior()
    {
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, rows);
        QFETCH(int, mostReads);
        KeyPassGate gate;
        gate.release();
        auto connection = Connection::forDirectory(dir_.path());
        ResultSet result(connection, runStatementOf(ArticleQuery::wholeList(), articleTableFactsOf(*connection)));
        QCOMPARE(result.rowCount(), Articles);
        result.readKeysAhead();
        QTRY_COMPARE_WITH_TIMEOUT(gate.finishedKeys(), long((Articles + 255) / 256), 5000);
        for (const int r : before)
            result.row(r);
        const int reads = result.blockReads();
        for (const int r : rows)
            result.row(r);
        QVERIFY2(result.blockReads() - reads <= mostReads,
                 qPrintable(QStringLiteral("%1 reads").arg(result.blockReads() - reads)));
    }
};

QTEST_MAIN(ResultScreensTest)
#include "test_result_screens.moc"
