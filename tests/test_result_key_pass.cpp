// A large result's sort keys are read ahead on a thread of their own: jumps made
// while that pass runs read the right rows without waiting for it, jumps after it
// read the right rows from its keys, and a result closed or replaced stops it.
#include "KeyPassGate.h"
#include "collection/CollectionWriter.h"
#include "data/Query.h"
#include "data/Statements.h"

#include <QTemporaryDir>
#include <QTest>

#include <random>

using namespace vantry;
using namespace vantry::testing;

namespace {

constexpr int Articles = 6000;

ArticleQuery articlesOfType(const QString& type)
{
    QueryCriteria c;
    c.type = true;
    c.typeText = type;
    return ArticleQuery::matching(c);
}

} // namespace

Q_DECLARE_METATYPE(vantry::ArticleQuery)

class ResultKeyPassTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::mt19937 random_{19};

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

    // Far jumps anywhere, as the result list's scroll bar and the navigator make them.
    void checkJumps(Query& q, const QList<int>& expected, int jumps)
    {
        for (int k = 0; k < jumps; ++k) {
            const int row = int(random_() % unsigned(expected.size()));
            int id = 0;
            if (k % 2) {
                q.moveToRow(row);
                id = q.fieldInt(QStringLiteral("Article ID"));
            } else {
                id = q.valueAt(row, QStringLiteral("Article ID")).toInt();
            }
            if (id != expected[row])
                QFAIL(qPrintable(QStringLiteral("jump %1: row %2 reads article %3, not %4").arg(k).arg(row).arg(id).arg(expected[row])));
        }
    }

private slots:
    void initTestCase()
    {
        CollectionData d;
        d.authors = {{1, "Ann", ""}};
        // Ids out of table order, titles and pages with ties.
        for (int n = 1; n <= Articles; ++n) {
            ArticleRow r;
            r.id = (n * 7919) % 100003;
            r.type = QStringLiteral("Article");
            r.title = QStringLiteral("Title %1").arg((n * 31) % 977);
            r.issue = 1 + n / 50;
            r.page = n % 7;
            d.articles.append(r);
        }
        writeCollection(dir_.path(), d);
    }

    void jumpsWhileAndAfterTheKeysAreRead_data()
    {
        QTest::addColumn<ArticleQuery>("query");
        QTest::newRow("by issue and page") << ArticleQuery::wholeList();
        QTest::newRow("a type's, by issue and page") << articlesOfType(QStringLiteral("Article"));
        QTest::newRow("on one line") << ArticleQuery::wholeList(true);
    }

    void jumpsWhileAndAfterTheKeysAreRead()
    {
        QFETCH(ArticleQuery, query);
        // As the statement shown reads, given as text: its rows kept whole as they come.
        const QList<int> expected = readInOrder(shownStatement(query));
        QCOMPARE(expected.size(), Articles);
        KeyPassGate gate;
        Query q;
        q.setDatabaseDir(dir_.path());
        q.openQuery(query);
        q.readKeysAhead();
        QTRY_COMPARE_WITH_TIMEOUT(gate.started(), 1, 5000);

        checkJumps(q, expected, 300);
        // Had a jump waited for the pass, the pass would have been held past its limit.
        QVERIFY(!gate.heldTooLong());
        QCOMPARE(gate.finishedKeys(), -1L);
        q.readKeysAhead(); // asked again: the same pass goes on
        gate.release();
        QTRY_COMPARE_WITH_TIMEOUT(gate.finishedKeys(), long((Articles + 255) / 256), 5000);
        QCOMPARE(gate.started(), 1);
        checkJumps(q, expected, 300);
    }

    void closingTheResultStopsThePass_data()
    {
        QTest::addColumn<bool>("reopen");
        QTest::newRow("closed") << false;
        QTest::newRow("opened afresh") << true;
    }

    void closingTheResultStopsThePass()
    {
        QFETCH(bool, reopen);
        KeyPassGate gate;
        Query q;
        q.setDatabaseDir(dir_.path());
        q.openQuery(ArticleQuery::wholeList());
        q.readKeysAhead();
        QTRY_COMPARE_WITH_TIMEOUT(gate.started(), 1, 5000);
        if (reopen)
            q.open();
        else
            q.close();
        // The old result waited for its pass, which saw the stop and kept nothing.
        QVERIFY(gate.sawStop());
        QVERIFY(!gate.heldTooLong());
        QCOMPARE(gate.finishedKeys(), 0L);
        QCOMPARE(q.isOpen(), reopen);
    }
};

QTEST_MAIN(ResultKeyPassTest)
#include "test_result_key_pass.moc"
