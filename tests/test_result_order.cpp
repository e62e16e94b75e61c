// The result list's sorted order: the rules a reader of reference lists expects
// (titles naturally, authors by family name, a disk's size apart from the pages,
// ties in the main window's order) shown on small lists, and on random
// collections whose columns also hold the values a collection built elsewhere may
// (nulls, reals, texts and blobs in number columns, numbers in text columns,
// letter case, bytes beyond ASCII) a whole, consistent order for every column,
// both directions and several main window statements.
#include "collection/CollectionWriter.h"
#include "data/Connection.h"
#include "data/Dialect.h"
#include "data/ListSortKeys.h"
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

// The near duplicates differ in letter case alone, or by a trailing space, digit or control
// character, so a key that folds too much or too little changes the order. The signs _ and [ lie
// between Z and a in ASCII, so folding letters to upper or to lower case puts them on different
// sides of the alphabet. The non-ASCII words are spelled as UTF-8 bytes.
const char* const Words[] = {"alpha", "Alpha", "ALPHA", "alpha ", "alphA2", "beta", "Beta", "", "a", "A",
                             "Zebra", "zebra", "\xc3\x84rger", "\xc3\xa4rger", "_under", "[bracket", "~tilde", "alpha\x01"};

// Takes one value from the generator at each call, so with a fixed seed the sequence of words is
// repeatable as long as the calls keep their order. The result may be empty.
QString word(std::mt19937& random) { return QString::fromUtf8(Words[random() % std::size(Words)]); }

// Values a collection built elsewhere may store where the tool writes numbers or texts.
const char* const OddIssues[] = {"NULL", "2.5", "-1", "0", "'7'", "'x'", "X'00ff'", "9007199254740993",
                                 "9007199254740992.0", "1e300", "-0.0", "3.0"};
// These are SQL literals, pasted into a statement and not bound, so the quotes and the X prefix
// belong to the value: 42 goes in as a number, 'ALPHA' as a text and X'' as an empty blob.
const char* const OddTitles[] = {"NULL", "42", "-3.5", "X'414243'", "X''", "'ALPHA'", "1e-300"};

// QFAIL returns from this function alone: the test is marked as failed, but the caller goes on
// with its next statement.
void exec(sqlite3* db, const QString& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // SQLite allocates the message, so it is copied before sqlite3_free; QFAIL returns at once
        // and must come last.
        const QString message = QString::fromUtf8(error ? error : "?");
        sqlite3_free(error);
        QFAIL(qPrintable(message));
    }
}

// Turns the entries into a type that QCOMPARE can compare with the result of keyOrder, keeping
// both the position and the article, so that two rows of one article still count as different.
QList<QPair<int, qint64>> pairs(const std::vector<ListEntry>& entries)
{
    QList<QPair<int, qint64>> out;
    for (const ListEntry& e : entries)
        out.append({e.position, e.articleId});
    return out;
}

} // namespace

// Checks the sorted list against a plain model of it. keyOrder builds a key for each row and sorts
// in memory, and the result must equal what readSortedOrder returns for the same statement, column
// and direction. These comparisons share the one collection that initTestCase writes and then
// alters; the tests only read it afterwards. The reader's rules are shown on a separate small
// collection with hand-written expectations.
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
        // The loop counts the ids gathered and does not ask for the query's position, so an empty
        // result never enters the body and the last row is read once.
        for (q.first(); ids.size() < q.rowCount(); q.next())
            ids << q.fieldInt(QStringLiteral("Article ID"));
        return ids;
    }

    // Each row's key made from its fields as the main window's statement gives them, then a plain stable sort.
    QList<QPair<int, qint64>> keyOrder(Connection& connection, const QStringList& base, int column, Qt::SortOrder order)
    {
        // The line break before the closing parenthesis matters: a base that ends in a -- comment
        // would otherwise comment the parenthesis out.
        Statement read = connection.prepare(QStringLiteral("SELECT * FROM (\n%1\n)").arg(translateStatement(base)));
        std::vector<std::pair<QByteArray, QPair<int, qint64>>> rows;
        // Positions count from 0 in the order the statement returns its rows, the same numbering
        // that ListEntry::position uses for the main window's list.
        for (int pos = 0; read.step(QString()); ++pos) {
            // Finds a field by name because a join adds columns. The first match wins, and a
            // join's ARTICLE columns come before those of AUTHOR. A name that is absent gives -1.
            const auto at = [&](const QString& name) {
                for (int c = 0; c < read.columnCount(); ++c)
                    if (read.columnName(c) == name)
                        return c;
                return -1;
            };
            QByteArray key;
            // Month and year have no field of their own here: that column sorts by the issue
            // number, so both columns share one key.
            if (column == IssueColumn || column == MonthYearColumn)
                appendNumberKey(key, read, at(QStringLiteral("Issue #")));
            else if (column == PageColumn)
                appendPageKey(key, read, at(QStringLiteral("Page Number")),
                              read.type(at(QStringLiteral("Article Type"))) == Statement::Type::Text
                                  && read.text(at(QStringLiteral("Article Type"))) == QLatin1String("Disk"));
            else if (column == TypeColumn || column == TitleColumn)
                key = naturalKey(read.text(at(column == TypeColumn ? QStringLiteral("Article Type") : QStringLiteral("Title"))));
            else {
                QStringList names;
                // The first author field that is not a positive integer ends the names, even if a
                // later one is filled. An id beyond the author list is different: it adds no name,
                // but the fields after it are still read.
                for (const char* field : {"Author 1", "Author 2", "Author 3"}) {
                    const int c = at(QString::fromLatin1(field));
                    if (read.type(c) != Statement::Type::Integer || read.integer(c) <= 0)
                        break;
                    if (read.integer(c) <= authors_.size())
                        names << authorNameOf(authors_, read.integer(c));
                }
                key = authorsKey(names);
            }
            rows.push_back({key, {pos, read.integer(at(QStringLiteral("Article ID")))}});
        }
        // Descending swaps the operands instead of reversing the result, so ties keep the main
        // order both ways. With keys a, b, a at positions 0, 1, 2, ascending gives 0, 2, 1 and
        // descending 1, 0, 2; a reversed list would give 1, 2, 0.
        std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
            return order == Qt::DescendingOrder ? b.first < a.first : a.first < b.first;
        });
        QList<QPair<int, qint64>> out;
        for (const auto& row : rows)
            out.append(row.second);
        return out;
    }

    // Loaded once in initTestCase and handed to both the model and the code under test, so that
    // the two resolve author ids from the same names.
    AuthorList authors_;

private slots:
    void initTestCase()
    {
        // A fixed seed gives the same collection on each run, so a failure can be repeated.
        std::mt19937 random(20261223);
        CollectionData d;
        // The number after the word keeps the name from being empty, and with only four different
        // endings many authors get equal or nearly equal names.
        for (int id = 1; id <= 40; ++id)
            d.authors.append({id, word(random) + QString::number(id % 4), QString()});
        for (int n = 1; n <= 2500; ++n) {
            ArticleRow r;
            // 7919 and 100003 share no factor, so the ids are distinct, yet they don't rise with
            // n: n = 12 gives 95028 and n = 13 gives 2944. An order by id thus differs from the
            // order of insertion.
            r.id = (n * 7919) % 100003;
            r.type = word(random);
            r.title = word(random) + (random() % 2 ? word(random) : QString());
            r.issue = int(random() % 30);
            r.page = int(random() % 12);
            r.author1 = int(random() % 45); // some without a name: no such author
            d.articles.append(r);
        }
        writeCollection(dir_.path(), d);

        // The odd values are SQL literals that the typed fields of ArticleRow can't carry, so they
        // are written straight into the table once the collection exists.
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(dir_.filePath(QStringLiteral("ARTICLE.DB"))).constData(), &db), SQLITE_OK);
        for (int k = 0; k < 300; ++k) {
            // The updates below reach up to row + 2. The largest offset is 2496 + 2 = 2498, still
            // within the 2500 rows, so each update finds a row.
            const int row = int(random() % 2497);
            const char* issue = OddIssues[random() % std::size(OddIssues)];
            const char* page = OddIssues[random() % std::size(OddIssues)];
            const char* title = OddTitles[random() % std::size(OddTitles)];
            // Each half of the statement has its own %1 and gets its argument before the two are
            // joined; a single arg on the joined text would put the value in the place of the
            // offset too.
            const QString at = QStringLiteral(" WHERE rowid = (SELECT rowid FROM ARTICLE ORDER BY rowid LIMIT 1 OFFSET %1)");
            exec(db, QStringLiteral("UPDATE ARTICLE SET \"Issue #\" = %1").arg(issue) + at.arg(row));
            exec(db, QStringLiteral("UPDATE ARTICLE SET \"Page Number\" = %1").arg(page) + at.arg(row + 1));
            // Both %1 take the same literal, so title and type turn odd together in this row.
            // Later rounds may hit the same rows again, which mixes odd issues, pages and titles
            // in one row.
            exec(db, QStringLiteral("UPDATE ARTICLE SET \"Title\" = %1, \"Article Type\" = %1").arg(title) + at.arg(row + 2));
        }
        sqlite3_close(db);
        // Must follow writeCollection, which creates the directory's files.
        loadAuthorDirectory(authors_, dir_.path());
    }

    void sameOrderAsEachRowsKeys_data()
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
        // Crosses each statement with each column; the test itself then runs both directions.
        for (const auto& [name, base] : bases)
            for (int column = 0; column < ListColumnCount; ++column)
                QTest::addRow("%s, column %d", name, column) << base << column;
    }
    void sameOrderAsEachRowsKeys()
    {
        QFETCH(QStringList, base);
        QFETCH(int, column);
        const std::unique_ptr<Connection> connection = Connection::ownFor(dir_.path());
        const QList<qint64> ids = mainWindowIds(base);
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            const std::vector<ListEntry> sorted = readSortedOrder(*connection, base, column, order, authors_, ids.size());
            QCOMPARE(pairs(sorted), keyOrder(*connection, base, column, order));
            // Each entry names its row of the main window's list.
            for (const ListEntry& e : sorted)
                QCOMPARE(e.articleId, ids.value(e.position, -1));
        }
    }

    // The rules on a small list whose main order is by issue and page.
    void followsTheReadersRules_data()
    {
        QTest::addColumn<QStringList>("base");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("titles");
        const QStringList all = {"SELECT * FROM ARTICLE", "ORDER BY ARTICLE.\"Issue #\", ARTICLE.\"Page Number\""};
        const QStringList articles = {"SELECT * FROM ARTICLE", "WHERE (ARTICLE.\"Article Type\" = \"Article\")",
                                      "ORDER BY ARTICLE.\"Issue #\", ARTICLE.\"Page Number\""};
        const int up = Qt::AscendingOrder, down = Qt::DescendingOrder;
        // "Chapter 9" (issue 3) and "chapter 9" (issue 4) have equal keys, so the main order
        // decides between them here and, unchanged, in the descending case.
        QTest::newRow("titles naturally, case aside, ties in the main order")
            << all << int(TitleColumn) << up
            << QStringList{"#24 Grids", "#239 Tricks", "#2401 Tips", "ABC.ZIP", "Chapter 9", "chapter 9", "chapter 10", "TOOLS.ZIP"};
        QTest::newRow("titles descending, ties still in the main order")
            << all << int(TitleColumn) << down
            << QStringList{"TOOLS.ZIP", "chapter 10", "Chapter 9", "chapter 9", "ABC.ZIP", "#2401 Tips", "#239 Tricks", "#24 Grids"};
        // ABC.ZIP has 2 in its page field but is a disk, so it comes after page 40 and before
        // TOOLS.ZIP with 900.
        QTest::newRow("pages, then the disks' sizes")
            << all << int(PageColumn) << up
            << QStringList{"chapter 10", "Chapter 9", "#239 Tricks", "chapter 9", "#2401 Tips", "#24 Grids", "ABC.ZIP", "TOOLS.ZIP"};
        QTest::newRow("authors by family name, then given names, none last")
            << all << int(AuthorsColumn) << up
            << QStringList{"#239 Tricks", "chapter 9", "#24 Grids", "Chapter 9", "#2401 Tips", "TOOLS.ZIP", "chapter 10", "ABC.ZIP"};
        QTest::newRow("types")
            << all << int(TypeColumn) << up
            << QStringList{"#2401 Tips", "#239 Tricks", "chapter 10", "Chapter 9", "TOOLS.ZIP", "ABC.ZIP", "chapter 9", "#24 Grids"};
        QTest::newRow("issues descending, ties in the main order")
            << all << int(IssueColumn) << down
            << QStringList{"chapter 9", "chapter 10", "Chapter 9", "ABC.ZIP", "#239 Tricks", "#24 Grids", "#2401 Tips", "TOOLS.ZIP"};
        // Positions here count the query's four matches, not the rows of the whole table.
        QTest::newRow("a query's matches by title")
            << articles << int(TitleColumn) << up << QStringList{"#239 Tricks", "#2401 Tips", "Chapter 9", "chapter 10"};
    }
    void followsTheReadersRules()
    {
        QFETCH(QStringList, base);
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(QStringList, titles);
        QTemporaryDir dir;
        CollectionData d;
        d.authors = {{1, "Ann Zimmer", {}}, {2, "Bob Adams", {}}, {3, "Carla Adams", {}}, {4, "M\u00fcller, Dieter", {}}};
        const auto article = [](qint64 id, const char* type, const char* title, int issue, int page, qint64 a1 = 0,
                                qint64 a2 = 0) {
            ArticleRow r;
            r.id = id;
            r.type = QString::fromLatin1(type);
            r.title = QString::fromLatin1(title);
            r.issue = issue;
            r.page = page;
            r.author1 = a1;
            r.author2 = a2;
            return r;
        };
        // Articles 6 and 7 share issue 3 and page 2, so the main order's own fields don't separate
        // them; the expected lists that depend on this tie put 6 first.
        d.articles = {article(1, "Article", "#2401 Tips", 1, 10, 1), article(2, "Disk", "TOOLS.ZIP", 1, 900),
                      article(3, "Article", "#239 Tricks", 2, 3, 2),  article(4, "Tip", "#24 Grids", 2, 40, 3),
                      article(5, "Article", "chapter 10", 3, 1),      article(6, "Article", "Chapter 9", 3, 2, 4),
                      article(7, "Disk", "ABC.ZIP", 3, 2),            article(8, "Review", "chapter 9", 4, 7, 2, 1)};
        writeCollection(dir.path(), d);
        AuthorList authors;
        loadAuthorDirectory(authors, dir.path());
        const std::unique_ptr<Connection> connection = Connection::ownFor(dir.path());
        Query q;
        q.setDatabaseDir(dir.path());
        q.setSql(base);
        q.open();
        QStringList mainTitles;
        for (q.first(); mainTitles.size() < q.rowCount(); q.next())
            mainTitles << q.fieldText(QStringLiteral("Title"));
        QStringList shown;
        // Entries carry positions, not titles, so each is looked up in the titles read in the main
        // order. A position out of range gives an empty title and fails the comparison.
        for (const ListEntry& e : readSortedOrder(*connection, base, column, Qt::SortOrder(order), authors))
            shown << mainTitles.value(e.position);
        QCOMPARE(shown, titles);
    }

    void keysCompareAsTheListSorts()
    {
        // Runs of digits compare as numbers: 24 is less than 239, although character by character
        // "#239" would come first because 3 is less than 4.
        QVERIFY(naturalKey(u"a2") < naturalKey(u"a10"));
        QVERIFY(naturalKey(u"#24") < naturalKey(u"#239"));
        QVERIFY(naturalKey(u"#239") < naturalKey(u"#2401"));
        // Leading zeros and letter case leave no trace in the key, so these titles are a true tie
        // and the main order decides.
        QVERIFY(naturalKey(u"x 007") == naturalKey(u"X 7"));
        QVERIFY(naturalKey(u"9 lives") < naturalKey(u"A"));
        QVERIFY(naturalKey(u"Tab") < naturalKey(u"Taming"));
        QVERIFY(numberKey(-5) < numberKey(3));
        QVERIFY(pageKey(900, false) < pageKey(1, true));
        QCOMPARE(nameParts(QStringLiteral("Ann  Lee Zimmer")).family, QStringLiteral("Zimmer"));
        QCOMPARE(nameParts(QStringLiteral("Ann  Lee Zimmer")).given, QStringLiteral("Ann Lee"));
        QCOMPARE(nameParts(QStringLiteral("van Dyke, Dick")).family, QStringLiteral("van Dyke"));
        QCOMPARE(nameParts(QStringLiteral("Plato")).family, QStringLiteral("Plato"));
        // A list of authors sorts before a longer one that begins with the same names, while an
        // empty list sorts after any name, as the next line shows.
        QVERIFY(authorsKey({QStringLiteral("Bob Adams")}) < authorsKey({QStringLiteral("Bob Adams"), QStringLiteral("Al Zed")}));
        QVERIFY(authorsKey({QStringLiteral("Zed Zimmer")}) < authorsKey({}));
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
        // With whileSorting set, reports up to the row count pass without being counted, so
        // stopAtReport counts from the first report of the sort. A stopAtReport of -1 never equals
        // the counter, so that run goes to its end.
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
            sorted = readSortedFromKeys(*connection, base, TitleColumn, Qt::AscendingOrder, authors_, rows, progress);
        } catch (const WorkCancelled&) {
            cancelled = true;
        }
        QCOMPARE(cancelled, stopAtReport >= 0);
        QVERIFY(oneTotal);
        QVERIFY(all > rows); // the sort has its share of the bar
        QVERIFY(!reported.isEmpty());
        QCOMPARE(reported.first(), 0);
        // The reports must rise strictly: a repeated value fails just as a step back does.
        for (qsizetype i = 1; i < reported.size(); ++i)
            QVERIFY(reported[i] > reported[i - 1] && reported[i] <= all);
        const qsizetype whileReading = std::count_if(reported.begin(), reported.end(), [&](qint64 d) { return d <= rows; });
        if (cancelled) {
            // The counter starts at 0, so stopping at report 2 leaves three counted reports. Any
            // report after the false answer would make the number too large.
            QCOMPARE(reported.size() - (whileSorting ? whileReading : 0), stopAtReport + 1);
            QCOMPARE(reported.last() > rows, whileSorting);
            QVERIFY(reported.last() < all);
        } else {
            QVERIFY(whileReading > 2);                 // a live bar while the rows are read
            QVERIFY(reported.size() - whileReading > 4); // and while they are sorted
            QCOMPARE(reported.last(), all);
            // The same call without a progress function must give the same order.
            QCOMPARE(pairs(sorted), pairs(readSortedFromKeys(*connection, base, TitleColumn, Qt::AscendingOrder, authors_, rows)));
        }
    }
};

QTEST_MAIN(ResultOrderTest)
#include "test_result_order.moc"
