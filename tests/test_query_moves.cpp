// The article query's moves: its ends, its position and what it tells listeners.
#include "FixtureCollection.h"
#include "data/Query.h"
#include "data/Statements.h"
#include "platform/Error.h"

#include <QTest>

using namespace vantry;
using namespace vantry::testing;

// Opens statements over a small fixture collection and checks where the query stands, what bof and
// eof say and what currentRowChanged reports after a move. The tables are written once, before the
// first test, and the tests only read them; each test makes its own Query, so no position carries
// over. The run helper opens a query on the fixture and turns a thrown Error into its message, so
// an empty string means that opening worked.
class QueryMovesTest : public QObject {
    Q_OBJECT

    FixtureCollection fixture;

    QString run(Query& q, const QStringList& sql)
    {
        q.setDatabaseDir(fixture.path());
        q.setSql(sql);
        try {
            q.open();
        } catch (const Error& e) {
            return e.message();
        }
        return QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(fixture.isValid());
        fixture.writeArticles({
            {1, "Article", "Grids", 3, 10, 1, 0, 0, "GRIDS", "About grids"},
            {2, "Tip", "Quick tip", 3, 2, 2, 0, 0, "", "Tip one"},
            {3, "Tip", "Title", 1, 5, 1, 2, 0, "", "Another tip"},
            {4, "Review", "Say \"hi\"", 2, 7, 3, 0, 0, "", "Quotes"},
            {5, "Clinic", "Clinic answers", 1, 9, 2, 0, 0, "", "Clinic"},
            {6, "Article", "Threads", 2, 1, 2, 1, 0, "THREADS", "Threads"},
        });
        fixture.writeAuthors({{1, "Ann Archer", "Bio one."}, {2, "Bo Brand", "Bio two."}});
        fixture.writeKeywords({{1, "Zeta"}});
    }

    void recordPosition()
    {
        Query q;
        // The qualifier is needed because this slot has the same name and hides the free function.
        // Positions count from 1; 0 means no current row, whether the query is unopened, closed,
        // null or has an empty result.
        QCOMPARE(vantry::recordPosition(&q), 0);
        QCOMPARE(run(q, allArticlesStatement()), QString());
        QCOMPARE(vantry::recordPosition(&q), 1);
        q.next();
        q.next();
        QCOMPARE(vantry::recordPosition(&q), 3);
        q.close();
        QCOMPARE(vantry::recordPosition(&q), 0);
        QCOMPARE(vantry::recordPosition(nullptr), 0);
        QCOMPARE(run(q, {"SELECT * FROM ARTICLE WHERE ARTICLE.\"Issue #\" = 99"}), QString());
        QCOMPARE(vantry::recordPosition(&q), 0);
    }

    void movesStayAtTheEnds()
    {
        Query q;
        QCOMPARE(run(q, allArticlesStatement()), QString());
        QVERIFY(q.bof());
        QVERIFY(!q.eof());
        q.prior();
        QCOMPARE(q.currentIndex(), 0);
        QVERIFY(q.bof());
        q.last();
        QCOMPARE(q.fieldInt("Article ID"), 1);
        // last() sets eof at once, but next() onto the same row does not: it takes one more
        // next(), which stays on row 5, to set it.
        QVERIFY(q.eof());
        q.prior();
        QVERIFY(!q.eof());
        q.next();
        QCOMPARE(q.currentIndex(), 5);
        QVERIFY(!q.eof()); // standing on the last row is not yet running into the end
        q.next();
        QCOMPARE(q.currentIndex(), 5);
        QVERIFY(q.eof());
        q.close();
        q.close(); // closing a closed query does nothing
        QVERIFY(!q.isOpen());
    }

    void changingTheStatementClosesTheQuery()
    {
        Query q;
        QCOMPARE(run(q, allArticlesStatement()), QString());
        // Even an empty added line counts as a change.
        q.addSql(QString());
        QVERIFY(!q.isOpen());
    }

    // A listener is told once per move, open and close, and sees that move's
    // row with that move's ends, never the ends of the move before.
    void eachMoveNotifiesOnceWhenSettled()
    {
        Query q;
        struct Seen {
            int row;
            bool bof;
            bool eof;
        };
        QList<Seen> seen;
        connect(&q, &Query::currentRowChanged, &q, [&] { seen.append({q.currentIndex(), q.bof(), q.eof()}); });
        QCOMPARE(run(q, allArticlesStatement()), QString());
        const int last = q.rowCount() - 1;
        QVERIFY(last >= 1);
        q.last();
        q.next();
        q.prior();
        q.first();
        q.moveToRow(last);
        q.open(); // again, over an open result
        q.close();
        // One entry per call, in call order. With six rows last is 5, so prior() gives row 4 with
        // both ends false. next() at the end notifies although the row stays the same,
        // moveToRow(last) leaves eof false where last() sets it, and opening again gives one
        // entry, not a close and an open.
        const QList<Seen> expected = {{0, true, false},    {last, false, true}, {last, false, true},
                                      {last - 1, last - 1 <= 0, false}, {0, true, false}, {last, false, false},
                                      {0, true, false},    {-1, true, true}};
        // A mismatch ends the test here, so the loop cannot index past the end of seen.
        QCOMPARE(seen.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(seen[i].row, expected[i].row);
            QCOMPARE(seen[i].bof, expected[i].bof);
            QCOMPARE(seen[i].eof, expected[i].eof);
        }
    }
};

QTEST_GUILESS_MAIN(QueryMovesTest)
#include "test_query_moves.moc"
