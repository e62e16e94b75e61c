/*
 * Runs a counting statement on an in-memory SQLite database under EngineBounds and checks that the
 * limit on steps applies to each statement alone. rowsStatement writes the same work in two forms,
 * and the table runs each form eight times below the bound and once above it. EngineBounds is made
 * on the open connection and lives in an inner block, so it ends before the database is closed.
 */
#include "data/EngineLimits.h"
#include "data/Statement.h"
#include "platform/Error.h"

#include <QTest>

#include <sqlite3.h>

using namespace vantry;

namespace {

constexpr qint64 Bound = 1000 * 1000;

// About seventeen steps a row; one call of the engine when counted inside, one a row otherwise.
QByteArray rowsStatement(int rows, bool counted)
{
    // The recursion starts at 1 and adds a row while x is below the limit, so it yields exactly
    // that many rows: for 3 they are 1, 2 and 3.
    const QByteArray with = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " + QByteArray::number(rows)
        + ") ";
    return counted ? "SELECT (" + with + "SELECT count(*) FROM c)" : with + "SELECT x FROM c";
}

} // namespace

// The step bound holds for each statement on its own: statements that run one
// after another, each well inside it, never add up to it.
class TestStepBound : public QObject {
    Q_OBJECT
private slots:
    void eachStatementHasTheWholeBound_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("counted");
        QTest::addColumn<int>("times");
        QTest::addColumn<bool>("completes");
        // At about seventeen steps a row, 20000 rows take some 340,000 of the million steps. Eight
        // runs take about 2.7 million, so a count carried over from run to run would stop the
        // third.
        QTest::newRow("a third of the bound in one call, again and again") << 20000 << true << 8 << true;
        QTest::newRow("a third of the bound a row at a time, again and again") << 20000 << false << 8 << true;
        // About 1.7 million steps, well past the bound in a single run.
        QTest::newRow("over the bound in one call") << 100000 << true << 1 << false;
        QTest::newRow("over the bound a row at a time") << 100000 << false << 1 << false;
    }

    void eachStatementHasTheWholeBound()
    {
        QFETCH(int, rows);
        QFETCH(bool, counted);
        QFETCH(int, times);
        QFETCH(bool, completes);
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
        {
            EngineBounds bounds(db, Bound);
            for (int run = 0; run < times; ++run) {
                sqlite3_stmt* raw = nullptr;
                QCOMPARE(sqlite3_prepare_v2(db, rowsStatement(rows, counted).constData(), -1, &raw, nullptr), SQLITE_OK);
                Statement stmt(raw);
                bool done = false;
                QString failure;
                try {
                    // The rows themselves are not looked at. The loop ends when step reports no
                    // further row, and a statement that is stopped throws, which leaves done
                    // false.
                    while (stmt.step({})) {
                    }
                    done = true;
                } catch (const Error& e) {
                    failure = QString::fromUtf8(e.what());
                }
                // The number of the run shows whether the first one failed or a later one, as it
                // would if steps added up.
                if (done != completes)
                    QFAIL(qPrintable(QStringLiteral("run %1: %2").arg(run + 1).arg(done ? QStringLiteral("completed") : failure)));
                // Being stopped is not enough: the message must be that of the bound, not of some
                // other error.
                if (!done)
                    QVERIFY2(failure.contains(QStringLiteral("stopped after")), qPrintable(failure));
            }
        }
        // SQLite refuses to close a connection that still has unfinished statements, so the
        // Statement of each run has to be gone by now.
        sqlite3_close(db);
    }
};

QTEST_GUILESS_MAIN(TestStepBound)
#include "test_step_bound.moc"
