// The result list's sorted order, made in the program from the sort keys alone,
// is row for row the engine's own ORDER BY over the same list: on random
// collections whose columns also hold the values a collection built elsewhere may
// (nulls, reals, texts and blobs in number columns, numbers in text columns,
// letter case, bytes beyond ASCII), for every column, both directions and several
// main window statements.
#include "collection/CollectionWriter.h"
#include "data/Connection.h"
#include "data/Query.h"
#include "results/ResultOrder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <random>
#include <sqlite3.h>

using namespace vantry;

namespace {

const char* const Words[] = {"alpha", "Alpha", "ALPHA", "alpha ", "alphA2", "beta", "Beta", "", "a", "A",
                             "Zebra", "zebra", "\xc3\x84rger", "\xc3\xa4rger", "_under", "[bracket", "~tilde", "alpha\x01"};

QString word(std::mt19937& random) { return QString::fromUtf8(Words[random() % std::size(Words)]); }

// Values a collection built elsewhere may store where the tool writes numbers or texts.
const char* const OddIssues[] = {"NULL", "2.5", "-1", "0", "'7'", "'x'", "X'00ff'", "9007199254740993",
                                 "9007199254740992.0", "1e300", "-0.0", "3.0"};
const char* const OddTitles[] = {"NULL", "42", "-3.5", "X'414243'", "X''", "'ALPHA'", "1e-300"};

void exec(sqlite3* db, const QString& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "?");
        sqlite3_free(error);
        QFAIL(qPrintable(message));
    }
}

QList<QPair<int, qint64>> pairs(const std::vector<ListEntry>& entries)
{
    QList<QPair<int, qint64>> out;
    for (const ListEntry& e : entries)
        out.append({e.position, e.articleId});
    return out;
}

} // namespace

class ResultOrderTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    // The article of each row of the list, as the main window reads them.
    QList<qint64> mainWindowIds(const QStringList& base)
    {
        Query q;
        q.setDatabaseDir(dir_.path());
        q.setSql(base);
        q.open();
        QList<qint64> ids;
        for (q.first(); ids.size() < q.rowCount(); q.next())
            ids << q.fieldInt(QStringLiteral("Article ID"));
        return ids;
    }

    // The engine's ORDER BY over the keys as they were read, in a table of their own.
    QList<QPair<int, qint64>> engineOrder(Connection& connection, const QStringList& base, int column, Qt::SortOrder order)
    {
        sqlite3* db = nullptr;
        sqlite3_open(":memory:", &db);
        sqlite3_exec(db, "CREATE TABLE keys(pos INTEGER, id INTEGER, k)", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO keys VALUES (?, ?, ?)", -1, &insert, nullptr);
        Statement read = connection.prepare(sortKeyStatement(base, column));
        for (int pos = 0; read.step(QString()); ++pos) {
            sqlite3_bind_int(insert, 1, pos);
            sqlite3_bind_int64(insert, 2, read.integer(0));
            const QByteArrayView bytes = read.bytes(1);
            // An empty text or blob has no pointer; bound without one it would be a null.
            const char* const data = bytes.data() ? bytes.data() : "";
            switch (read.type(1)) {
            case Statement::Type::Null: sqlite3_bind_null(insert, 3); break;
            case Statement::Type::Integer: sqlite3_bind_int64(insert, 3, read.integer(1)); break;
            case Statement::Type::Real: sqlite3_bind_double(insert, 3, read.real(1)); break;
            case Statement::Type::Text: sqlite3_bind_text(insert, 3, data, int(bytes.size()), SQLITE_TRANSIENT); break;
            case Statement::Type::Blob: sqlite3_bind_blob(insert, 3, data, int(bytes.size()), SQLITE_TRANSIENT); break;
            }
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        const bool words = column == TypeColumn || column == TitleColumn || column == AuthorsColumn;
        const QByteArray sql = QByteArray("SELECT pos, id FROM keys ORDER BY k COLLATE ") + (words ? "NOCASE" : "BINARY")
                               + (order == Qt::DescendingOrder ? " DESC" : " ASC") + ", pos";
        sqlite3_stmt* sorted = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &sorted, nullptr);
        QList<QPair<int, qint64>> out;
        while (sqlite3_step(sorted) == SQLITE_ROW)
            out.append({sqlite3_column_int(sorted, 0), sqlite3_column_int64(sorted, 1)});
        sqlite3_finalize(sorted);
        sqlite3_close(db);
        return out;
    }

private slots:
    void initTestCase()
    {
        std::mt19937 random(20261223);
        CollectionData d;
        for (int id = 1; id <= 40; ++id)
            d.authors.append({id, word(random) + QString::number(id % 4), QString()});
        for (int n = 1; n <= 2500; ++n) {
            ArticleRow r;
            r.id = (n * 7919) % 100003;
            r.type = word(random);
            r.title = word(random) + (random() % 2 ? word(random) : QString());
            r.issue = int(random() % 30);
            r.page = int(random() % 12);
            r.author1 = int(random() % 45); // some without a name: no such author
            d.articles.append(r);
        }
        writeCollection(dir_.path(), d);

        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(dir_.filePath(QStringLiteral("ARTICLE.DB"))).constData(), &db), SQLITE_OK);
        for (int k = 0; k < 300; ++k) {
            const int row = int(random() % 2497);
            const char* issue = OddIssues[random() % std::size(OddIssues)];
            const char* page = OddIssues[random() % std::size(OddIssues)];
            const char* title = OddTitles[random() % std::size(OddTitles)];
            const QString at = QStringLiteral(" WHERE rowid = (SELECT rowid FROM ARTICLE ORDER BY rowid LIMIT 1 OFFSET %1)");
            exec(db, QStringLiteral("UPDATE ARTICLE SET \"Issue #\" = %1").arg(issue) + at.arg(row));
            exec(db, QStringLiteral("UPDATE ARTICLE SET \"Page Number\" = %1").arg(page) + at.arg(row + 1));
            exec(db, QStringLiteral("UPDATE ARTICLE SET \"Title\" = %1, \"Article Type\" = %1").arg(title) + at.arg(row + 2));
        }
        sqlite3_close(db);
    }

    void sameRowsAsTheEngine_data()
    {
        QTest::addColumn<QStringList>("base");
        QTest::addColumn<int>("column");
        const QList<QPair<const char*, QStringList>> bases = {
            {"main order", {"SELECT * FROM ARTICLE", "ORDER BY ARTICLE.\"Issue #\", ARTICLE.\"Page Number\""}},
            // Read by two columns alone, the engine would take them from an index, in its order.
            {"table order", {"SELECT * FROM ARTICLE"}},
            {"a join", {"SELECT * FROM ARTICLE, AUTHOR WHERE AUTHOR.\"AUTHOR ID\" = ARTICLE.\"Author 1\""}},
            {"a query, ending in a comment", {"SELECT * FROM ARTICLE WHERE ARTICLE.\"Page Number\" < 6",
                                              "ORDER BY ARTICLE.\"Title\" DESC -- newest first"}},
            {"nothing matches", {"SELECT * FROM ARTICLE WHERE 0"}},
        };
        for (const auto& [name, base] : bases)
            for (int column = 0; column < ListColumnCount; ++column)
                QTest::addRow("%s, column %d", name, column) << base << column;
    }
    void sameRowsAsTheEngine()
    {
        QFETCH(QStringList, base);
        QFETCH(int, column);
        const std::unique_ptr<Connection> connection = Connection::ownFor(dir_.path());
        const QList<qint64> ids = mainWindowIds(base);
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            const std::vector<ListEntry> sorted = readSortedOrder(*connection, base, column, order, ids.size());
            QCOMPARE(pairs(sorted), engineOrder(*connection, base, column, order));
            // Each entry names its row of the main window's list.
            for (const ListEntry& e : sorted)
                QCOMPARE(e.articleId, ids.value(e.position, -1));
        }
    }

    // The work is reported as it goes, the rows read and then the sort of them in
    // memory, and an answer of false stops the sort at that report in either; a
    // report that lets it go on changes nothing in the order.
    void reportsProgressAndStops_data()
    {
        QTest::addColumn<int>("stopAtReport"); // -1: never
        QTest::addColumn<bool>("whileSorting"); // counted from the first report after the rows are read
        QTest::newRow("never stopped") << -1 << false;
        QTest::newRow("stopped before a row is read") << 0 << false;
        QTest::newRow("stopped part way through the reading") << 2 << false;
        QTest::newRow("stopped as the sort begins") << 0 << true;
        QTest::newRow("stopped part way through the sort") << 3 << true;
    }
    void reportsProgressAndStops()
    {
        QFETCH(int, stopAtReport);
        QFETCH(bool, whileSorting);
        const QStringList base = {"SELECT * FROM ARTICLE", "ORDER BY ARTICLE.\"Issue #\", ARTICLE.\"Page Number\""};
        const std::unique_ptr<Connection> connection = Connection::ownFor(dir_.path());
        const qsizetype rows = mainWindowIds(base).size();
        QList<qint64> reported;
        qint64 all = -1;
        bool oneTotal = true;
        int counted = 0;
        const WorkProgress progress = [&](qint64 done, qint64 total) {
            oneTotal = oneTotal && (all < 0 || total == all);
            all = total;
            reported.append(done);
            if (whileSorting && done <= rows)
                return true;
            return counted++ != stopAtReport;
        };
        bool cancelled = false;
        std::vector<ListEntry> sorted;
        try {
            sorted = readSortedOrder(*connection, base, TitleColumn, Qt::AscendingOrder, rows, progress);
        } catch (const WorkCancelled&) {
            cancelled = true;
        }
        QCOMPARE(cancelled, stopAtReport >= 0);
        QVERIFY(oneTotal);
        QVERIFY(all > rows); // the sort has its share of the bar
        QVERIFY(!reported.isEmpty());
        QCOMPARE(reported.first(), 0);
        for (qsizetype i = 1; i < reported.size(); ++i)
            QVERIFY(reported[i] > reported[i - 1] && reported[i] <= all);
        const qsizetype whileReading = std::count_if(reported.begin(), reported.end(), [&](qint64 d) { return d <= rows; });
        if (cancelled) {
            QCOMPARE(reported.size() - (whileSorting ? whileReading : 0), stopAtReport + 1);
            QCOMPARE(reported.last() > rows, whileSorting);
            QVERIFY(reported.last() < all);
        } else {
            QVERIFY(whileReading > 2);                 // a live bar while the rows are read
            QVERIFY(reported.size() - whileReading > 4); // and while they are sorted
            QCOMPARE(reported.last(), all);
            QCOMPARE(pairs(sorted), pairs(readSortedOrder(*connection, base, TitleColumn, Qt::AscendingOrder, rows)));
        }
    }
};

QTEST_MAIN(ResultOrderTest)
#include "test_result_order.moc"
