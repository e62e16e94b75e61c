// Moves in any order over a result land on the same rows as reading the result
// once from its first row to its last, whatever blocks the moves fetch on the way
// and however they reach them (counting rows from the first, or seeking by the
// sort key of a row already read).
#include "BadCollections.h"
#include "collection/CollectionWriter.h"
#include "core/QueryStatement.h"
#include "data/Connection.h"
#include "data/Dialect.h"
#include "data/Query.h"
#include "data/ResultSetSeek.h"
#include "data/Statements.h"
#include "platform/Error.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <random>

using namespace vantry;
using namespace vantry::testing;

namespace {

// Jump stands on a row as the navigator's programmatic moves do; Peek reads a row
// without moving, as the result list does for the rows it shows.
enum class Move { First, Next, Prior, Last, Jump, Peek };

struct Step {
    Move move;
    int row = 0; // for Jump and Peek
};

QStringList articleSql(const QString& tail)
{
    QStringList lines{QStringLiteral("SELECT * FROM ARTICLE")};
    if (!tail.isEmpty())
        lines << tail;
    return lines;
}

QList<Step> steps(const QList<Move>& moves)
{
    QList<Step> out;
    for (const Move m : moves)
        out.append({m, 0});
    return out;
}

// Runs of one move at a time, of random length, in random order, with jumps anywhere.
QList<Step> randomSteps(std::mt19937& random, int count, int rows)
{
    QList<Step> out;
    while (out.size() < count) {
        const Move m = Move(random() % 6);
        const int run = (m == Move::Next || m == Move::Prior) ? int(random() % 600) : 1;
        for (int k = 0; k < run; ++k)
            out.append({m, int(random() % unsigned(rows))});
    }
    return out;
}

// Many articles on each issue and page, so that the order's own fields leave ties.
CollectionData tiedCollection(unsigned seed, int articles)
{
    std::mt19937 random(seed);
    CollectionData d;
    d.authors = {{1, "Ann", ""}, {2, "Bo", ""}, {3, "Cy", ""}};
    std::vector<qint64> ids;
    for (int n = 1; n <= articles; ++n)
        ids.push_back(n * 3 + qint64(random() % 3));
    std::shuffle(ids.begin(), ids.end(), random);
    const int issues = 2 + int(random() % 8), pages = 1 + int(random() % 6);
    for (int n = 0; n < articles; ++n) {
        ArticleRow r;
        r.id = ids[size_t(n)];
        r.type = random() % 3 ? QStringLiteral("Article") : QStringLiteral("Tip");
        r.title = QStringLiteral("Title %1").arg(random() % 50);
        r.author1 = 1 + qint64(random() % 3);
        r.issue = 1 + qint64(random() % unsigned(issues));
        r.page = qint64(random() % unsigned(pages));
        d.articles.append(r);
        if (random() % 4 == 0)
            d.keywords.append({r.id, QStringLiteral("GRID")});
    }
    return d;
}

// A list as the main window opens it: a query's value, or a statement given as text.
struct Listing {
    Listing() = default;
    explicit Listing(QStringList lines) : sql(std::move(lines)) {}
    explicit Listing(const ArticleQuery& value) : sql(shownStatement(value)), query(value) {}
    QStringList sql;
    std::optional<ArticleQuery> query;
};

void openListing(Query& q, const Listing& listing)
{
    if (listing.query) {
        q.openQuery(*listing.query);
    } else {
        q.setSql(listing.sql);
        q.open();
    }
}

Listing criteriaStatement(void (*set)(QueryCriteria&))
{
    QueryCriteria c;
    set(c);
    return Listing(ArticleQuery::matching(c));
}

const Listing WholeList{ArticleQuery::wholeList()};

// The statements a user meets, and some whose order leaves ties to the engine's plan.
QList<QPair<const char*, Listing>> tiedStatements()
{
    return {
        {"whole list", WholeList},
        {"tips", criteriaStatement([](QueryCriteria& c) { c.type = true, c.typeText = "Tip"; })},
        {"issue 2", criteriaStatement([](QueryCriteria& c) { c.issue = true, c.issueText = "2"; })},
        {"tips by author 2", criteriaStatement([](QueryCriteria& c) {
             c.type = true, c.typeText = "Tip", c.author = true, c.authorId = 2;
         })},
        {"keyword", criteriaStatement([](QueryCriteria& c) { c.keyword = true, c.keywordText = "GRID"; })},
        {"by issue alone", Listing(articleSql(QStringLiteral("ORDER BY ARTICLE.\"Issue #\"")))},
        {"tips in the plan's order", Listing(articleSql(QStringLiteral("WHERE ARTICLE.\"Article Type\" = \"Tip\"")))},
        {"by id", Listing(articleSql(QStringLiteral("ORDER BY ARTICLE.\"Article ID\"")))},
    };
}

// As the collection tool writes it, where any field may be NULL.
const QByteArray KeyedArticleSchema =
    R"(CREATE TABLE ARTICLE ("Article ID" INTEGER PRIMARY KEY, "Article Type" TEXT, "Directory" TEXT,)"
    R"( "Title" TEXT, "Author 1" INTEGER, "Author 2" INTEGER, "Author 3" INTEGER, "Issue #" INTEGER,)"
    R"( "Page Number" INTEGER, "Summary" TEXT))";
const QByteArray ArticleIssuePageIndex = R"(CREATE INDEX ARTICLE_ISSUE_PAGE ON ARTICLE ("Issue #", "Page Number"))";
const QByteArray ArticleIssueIndex = R"(CREATE INDEX ARTICLE_ISSUE ON ARTICLE ("Issue #"))";

} // namespace

Q_DECLARE_METATYPE(Listing)

class ResultMovesTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    // The rows of the statement as shown, read as a statement given as text: kept whole as they come.
    QList<int> readInOrder(const QString& dir, const Listing& listing)
    {
        Query q;
        q.setDatabaseDir(dir);
        q.setSql(listing.sql);
        q.open();
        QList<int> ids;
        for (q.first(); ids.size() < q.rowCount(); q.next())
            ids << q.fieldInt(QStringLiteral("Article ID"));
        return ids;
    }

    void checkMoves(const QString& dir, const Listing& sql, const QList<Step>& moves, int atLeast = 1000)
    {
        const QList<int> expected = readInOrder(dir, sql);
        QVERIFY2(expected.size() >= atLeast, qPrintable(QString::number(expected.size())));
        Query q;
        q.setDatabaseDir(dir);
        openListing(q, sql);
        QCOMPARE(q.rowCount(), expected.size());
        int at = 0;
        const int lastRow = int(expected.size()) - 1;
        for (int step = 0; step < moves.size(); ++step) {
            const int target = moves[step].row % int(expected.size());
            switch (moves[step].move) {
            case Move::First: q.first(); at = 0; break;
            case Move::Next: q.next(); at = std::min(at + 1, lastRow); break;
            case Move::Prior: q.prior(); at = std::max(at - 1, 0); break;
            case Move::Last: q.last(); at = lastRow; break;
            case Move::Jump: q.moveToRow(target); at = target; break;
            case Move::Peek: {
                const int id = q.valueAt(target, QStringLiteral("Article ID")).toInt();
                if (id != expected[target])
                    QFAIL(qPrintable(QStringLiteral("step %1: row %2 reads article %3, not %4")
                                         .arg(step).arg(target).arg(id).arg(expected[target])));
                break;
            }
            }
            QCOMPARE(q.currentIndex(), at);
            const int id = q.fieldInt(QStringLiteral("Article ID"));
            if (id != expected[at])
                QFAIL(qPrintable(QStringLiteral("step %1: row %2 shows article %3, not %4")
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
        QTest::addColumn<Listing>("sql");
        QTest::newRow("whole list, table order") << Listing(articleSql({}));
        QTest::newRow("by id") << Listing(articleSql(QStringLiteral("ORDER BY ARTICLE.\"Article ID\"")));
        QTest::newRow("tips only") << Listing(articleSql(QStringLiteral("WHERE ARTICLE.\"Article Type\" = \"Tip\"")));
        QTest::newRow("sorted by title")
            << Listing(articleSql(QStringLiteral("ORDER BY ARTICLE.\"Title\", ARTICLE.\"Article ID\"")));
        QTest::newRow("by issue and page") << WholeList;
        QTest::newRow("tips by issue and page") << criteriaStatement([](QueryCriteria& c) { c.type = true, c.typeText = "Tip"; });
    }

    // Prior after Last and Next after First across several blocks, then the ends in turn.
    void sameRowsAsReadingInOrder()
    {
        QFETCH(Listing, sql);
        QList<Move> moves{Move::Last};
        moves << QList<Move>(700, Move::Prior) << Move::First << QList<Move>(700, Move::Next) << Move::Last
              << Move::Prior << Move::First << Move::Prior << Move::Last << Move::Next << Move::Prior;
        moves << QList<Move>(5000, Move::Prior) << QList<Move>(300, Move::Next) << Move::Last;
        checkMoves(dir_.path(), sql, steps(moves));
    }

    void randomMoves_data() { sameRowsAsReadingInOrder_data(); }

    void randomMoves()
    {
        QFETCH(Listing, sql);
        std::mt19937 random(22);
        checkMoves(dir_.path(), sql, randomSteps(random, 6000, 6000));
    }

    void randomCollectionsWithTies_data()
    {
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<Listing>("sql");
        for (unsigned seed = 1; seed <= 3; ++seed)
            for (const auto& [name, sql] : tiedStatements())
                QTest::addRow("%s, collection %u", name, seed) << seed << sql;
    }

    // Random collections where whole runs of rows share their issue and page.
    void randomCollectionsWithTies()
    {
        QFETCH(unsigned, seed);
        QFETCH(Listing, sql);
        const QString dir = dir_.filePath(QStringLiteral("tied-%1").arg(seed));
        if (!QDir(dir).exists())
            writeCollection(dir, tiedCollection(seed, 8000 + int(seed) * 3000));
        std::mt19937 random(seed * 7 + 1);
        checkMoves(dir, sql, randomSteps(random, 3000, 20000), 1000);
    }

    // The seek is made only where the statement's order is one total order over the key
    // by construction, told by the query's value and the table's documented schema, so
    // that the tests above meet both ways of reading. A statement given as text never seeks.
    void seeksWhereTheOrderIsTotal_data()
    {
        QTest::addColumn<Listing>("sql");
        QTest::addColumn<bool>("seeks");
        QTest::newRow("whole list") << WholeList << true;
        QTest::newRow("on one line") << Listing(ArticleQuery::wholeList(true)) << true;
        QTest::newRow("tips") << criteriaStatement([](QueryCriteria& c) { c.type = true, c.typeText = "Tip"; }) << true;
        QTest::newRow("tips by author 2") << criteriaStatement([](QueryCriteria& c) {
            c.type = true, c.typeText = "Tip", c.author = true, c.authorId = 2;
        }) << true;
        // A join may give an article more than once: its rows are read by position.
        QTest::newRow("a keyword search") << criteriaStatement([](QueryCriteria& c) {
            c.search = true, c.searchText = "NO SUCH KEYWORD", c.author = true, c.authorId = 2;
        }) << false;
        QTest::newRow("the whole list as text") << Listing(allArticlesStatement()) << false;
        QTest::newRow("by id, as text") << Listing(articleSql(QStringLiteral("ORDER BY ARTICLE.\"Article ID\""))) << false;
    }

    void seeksWhereTheOrderIsTotal()
    {
        QFETCH(Listing, sql);
        QFETCH(bool, seeks);
        Query q;
        q.setDatabaseDir(dir_.path());
        openListing(q, sql);
        QCOMPARE(q.seeksByKey(), seeks);
    }

    void collectionsBuiltElsewhere_data()
    {
        QTest::addColumn<QList<QByteArray>>("indexes");
        QTest::addColumn<bool>("nulls");
        QTest::addColumn<Listing>("sql");
        // NULL sorts before every value: rows with no issue or page keep their places.
        QTest::newRow("NULL issues and pages") << QList<QByteArray>{ArticleIssuePageIndex} << true << WholeList;
        // The plain statement reads the ties by page from one index, a seek by id would take the other.
        QTest::newRow("a second index orders the ties")
            << QList<QByteArray>{ArticleIssueIndex, ArticleIssuePageIndex} << false
            << Listing(articleSql(QStringLiteral("WHERE (ARTICLE.\"Page Number\" > 0)\nORDER BY ARTICLE.\"Issue #\"")));
    }

    void collectionsBuiltElsewhere()
    {
        QFETCH(QList<QByteArray>, indexes);
        QFETCH(bool, nulls);
        QFETCH(Listing, sql);
        const QString dir = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(dir));
        std::mt19937 random(5);
        QList<QVariantList> rows;
        for (int n = 1; n <= 6000; ++n) {
            auto maybe = [&](int range) {
                return nulls && random() % 5 == 0 ? QVariant() : QVariant(int(random() % unsigned(range)));
            };
            rows << QVariantList{n * 5 % 6007, n % 3 ? "Article" : "Tip", "", QStringLiteral("Title %1").arg(n), 1, 0, 0,
                                 maybe(6), maybe(4), ""};
        }
        writeRawTable(dir + "/ARTICLE.DB", KeyedArticleSchema, rows, indexes);
        std::mt19937 moves(6);
        checkMoves(dir, sql, randomSteps(moves, 4000, 6000));
    }

    // A damaged table page is reported by each move that reads it, by position or by
    // seek; every other move shows the row the sound collection has there.
    void damagedPageReportedNeverAWrongRow()
    {
        const QString sound = dir_.filePath(QStringLiteral("sound")), damaged = dir_.filePath(QStringLiteral("damaged"));
        CollectionData d = tiedCollection(9, 3000);
        for (ArticleRow& r : d.articles)
            r.summary = QString(300, QLatin1Char('s'));
        writeCollection(sound, d);
        writeCollection(damaged, d);
        QVERIFY(damageMiddleTablePage(damaged + "/ARTICLE.DB") > 0);
        const QList<int> expected = readInOrder(sound, WholeList);

        Query q;
        q.setDatabaseDir(damaged);
        openListing(q, WholeList);
        QCOMPARE(q.rowCount(), expected.size());
        std::mt19937 random(10);
        int failed = 0, read = 0;
        for (const Step& s : randomSteps(random, 3000, 3000)) {
            const int before = q.currentIndex();
            try {
                switch (s.move) {
                case Move::First: q.first(); break;
                case Move::Next: q.next(); break;
                case Move::Prior: q.prior(); break;
                case Move::Last: q.last(); break;
                case Move::Jump:
                case Move::Peek: q.moveToRow(s.row % int(expected.size())); break;
                }
                ++read;
            } catch (const Error& e) {
                ++failed;
                QVERIFY2(e.message().contains(QLatin1String("damaged")), qPrintable(e.message()));
                QCOMPARE(q.currentIndex(), before); // a failed move stays where it was
                continue;
            }
            QCOMPARE(q.fieldInt(QStringLiteral("Article ID")), expected[q.currentIndex()]);
        }
        QVERIFY(failed > 0);
        QVERIFY(read > 0);
    }
};

QTEST_MAIN(ResultMovesTest)
#include "test_result_moves.moc"
