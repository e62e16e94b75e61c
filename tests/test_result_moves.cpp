// Moves in any order over a result land on the same rows as reading the result
// once from its first row to its last, whatever blocks the moves fetch on the way.
#include "collection/CollectionWriter.h"
#include "data/Query.h"

#include <QTemporaryDir>
#include <QTest>

#include <random>

using namespace vantry;

namespace {

enum class Move { First, Next, Prior, Last };

QStringList articleSql(const QString& tail)
{
    QStringList lines{QStringLiteral("SELECT * FROM ARTICLE")};
    if (!tail.isEmpty())
        lines << tail;
    return lines;
}

} // namespace

class ResultMovesTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    QList<int> readInOrder(const QStringList& sql)
    {
        Query q;
        q.setDatabaseDir(dir_.path());
        q.setSql(sql);
        q.open();
        QList<int> ids;
        for (q.first(); ids.size() < q.rowCount(); q.next())
            ids << q.fieldInt(QStringLiteral("Article ID"));
        return ids;
    }

    void checkMoves(const QStringList& sql, const QList<Move>& moves)
    {
        const QList<int> expected = readInOrder(sql);
        QVERIFY(expected.size() > 1000);
        Query q;
        q.setDatabaseDir(dir_.path());
        q.setSql(sql);
        q.open();
        QCOMPARE(q.rowCount(), expected.size());
        int at = 0;
        const int lastRow = int(expected.size()) - 1;
        for (int step = 0; step < moves.size(); ++step) {
            switch (moves[step]) {
            case Move::First: q.first(); at = 0; break;
            case Move::Next: q.next(); at = std::min(at + 1, lastRow); break;
            case Move::Prior: q.prior(); at = std::max(at - 1, 0); break;
            case Move::Last: q.last(); at = lastRow; break;
            }
            QCOMPARE(q.currentIndex(), at);
            const int id = q.fieldInt(QStringLiteral("Article ID"));
            if (id != expected[at])
                QFAIL(qPrintable(QStringLiteral("move %1: row %2 shows article %3, not %4")
                                     .arg(step).arg(at).arg(id).arg(expected[at])));
        }
    }

private slots:
    void initTestCase()
    {
        CollectionData d;
        d.authors = {{1, "Ann", ""}};
        // Ids out of table order, so that an ordering by id and the table's order differ.
        for (int n = 1; n <= 6000; ++n) {
            ArticleRow r;
            r.id = (n * 7919) % 100003;
            r.type = n % 3 ? QStringLiteral("Article") : QStringLiteral("Tip");
            r.title = QStringLiteral("Title %1").arg((n * 31) % 977);
            r.issue = 1 + n / 50;
            r.page = n % 50;
            d.articles.append(r);
        }
        writeCollection(dir_.path(), d);
    }

    void sameRowsAsReadingInOrder_data()
    {
        QTest::addColumn<QStringList>("sql");
        QTest::newRow("whole list, table order") << articleSql({});
        QTest::newRow("by id") << articleSql(QStringLiteral("ORDER BY ARTICLE.\"Article ID\""));
        QTest::newRow("tips only") << articleSql(QStringLiteral("WHERE ARTICLE.\"Article Type\" = \"Tip\""));
        QTest::newRow("sorted by title")
            << articleSql(QStringLiteral("ORDER BY ARTICLE.\"Title\", ARTICLE.\"Article ID\""));
    }

    // Prior after Last and Next after First across several blocks, then the ends in turn.
    void sameRowsAsReadingInOrder()
    {
        QFETCH(QStringList, sql);
        QList<Move> moves{Move::Last};
        moves << QList<Move>(700, Move::Prior) << Move::First << QList<Move>(700, Move::Next) << Move::Last
              << Move::Prior << Move::First << Move::Prior << Move::Last << Move::Next << Move::Prior;
        moves << QList<Move>(5000, Move::Prior) << QList<Move>(300, Move::Next) << Move::Last;
        checkMoves(sql, moves);
    }

    void randomMoves_data() { sameRowsAsReadingInOrder_data(); }

    // Runs of one move at a time, of random length, in random order.
    void randomMoves()
    {
        QFETCH(QStringList, sql);
        std::mt19937 random(22);
        QList<Move> moves;
        while (moves.size() < 6000) {
            const Move m = Move(random() % 4);
            const int run = (m == Move::Next || m == Move::Prior) ? int(random() % 600) : 1;
            moves << QList<Move>(run, m);
        }
        checkMoves(sql, moves);
    }
};

QTEST_MAIN(ResultMovesTest)
#include "test_result_moves.moc"
