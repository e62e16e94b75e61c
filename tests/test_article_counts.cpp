/*
 * Builds small article collections in temporary directories and compares two ways of counting what
 * a query gives. engineCount lets the database engine count the rows of a statement and serves as
 * the yardstick, while counted and Query may take the number from ARTICLE_COUNT. The tests look at
 * the number and also at the flags in shortcuts(), since a right number alone does not tell where
 * it came from. Several write a sound file first and then edit it by SQL; where the edit must not
 * be noticed through the change counter alone, stampFollows goes into the same transaction.
 */
#include "HostileCollections.h"
#include "collection/ArticleCountWriter.h"
#include "collection/CollectionWriter.h"
#include "core/QueryStatement.h"
#include "data/ArticleCountTable.h"
#include "data/Connection.h"
#include "data/Dialect.h"
#include "data/Query.h"
#include "data/Statement.h"
#include "data/Statements.h"
#include "data/TableFileWriter.h"
#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace vantry;
using namespace vantry::testing;

namespace {

// Types in several cases, with spaces, quotes, wildcards, a field's name, letters
// beyond ASCII and the empty type; the criteria also ask for some no article has.
const QStringList typePool{"Tip", "TIP", "tip", "Article", "Tip ", "", "Ärger", "ärger", "Issue #", "say \"hi\"", "50%"};
// No article has these last three. T_p and % would match articles if the type were compared as a
// pattern: T_p would find Tip, and % every type that is not NULL. Compared as plain text they must
// count 0.
const QStringList typeAsked = typePool + QStringList{"Review", "T_p", "%"};
// The number box's texts as the dialog keeps them, and issues no article has.
const QStringList issueAsked{"1", "2", "+3", "004", "-0", "0", "-2", "7", "99999999999999999999"};

// The statement becomes a subquery, so the engine counts exactly the rows it gives, a LIMIT
// included. The newline before the closing parenthesis keeps it apart from whatever the
// statement's last line ends with. The result is -1 if no row comes back, which no real count can
// equal.
qint64 engineCount(const QString& dir, const QStringList& lines)
{
    auto connection = Connection::ownFor(dir);
    Statement count = connection->prepare(QStringLiteral("SELECT count(*) FROM (%1\n)").arg(translateStatement(lines)));
    if (!count.step(QStringLiteral("test")))
        return -1;
    return count.integer(0);
}

// Asks for the stored count without a Query in between. An empty optional means that the stored
// counts do not answer for these criteria or this file; it is not the same as a count of 0.
std::optional<qint64> counted(const QString& dir, const QueryCriteria& criteria)
{
    auto connection = Connection::ownFor(dir);
    return storedArticleCount(*connection, criteria);
}

// ARTICLE.DB holds the articles and also ARTICLE_COUNT and ARTICLE_COUNT_STAMP, which is why one
// transaction on this file can change articles, counts and stamp together.
QString articleFile(const QString& dir) { return QDir(dir).filePath(QStringLiteral("ARTICLE.DB")); }

// Articles of few types and issues, as the tool writes them; then, as a file built
// elsewhere may hold them, NULL types and issues, with the counts written afresh.
void writeRandomArticles(const QString& dir, QRandomGenerator& random)
{
    CollectionData data;
    QStringList nullTypes, nullIssues;
    // From 30 to 149 articles over 11 types and 6 issues, so many pairs of type and issue hold
    // several articles and some hold none.
    const int articles = 30 + int(random.bounded(120));
    for (qint64 id = 1; id <= articles; ++id) {
        ArticleRow a;
        // Each id falls in its own group of three (3 to 5 for the first, 6 to 8 for the second),
        // so ids are unique and ascending but have gaps.
        a.id = id * 3 + random.bounded(3);
        a.type = typePool[random.bounded(typePool.size())];
        a.title = QStringLiteral("Title %1").arg(a.id);
        // Issues run from -1 to 4. The texts -2 and 7 in issueAsked therefore find nothing, while
        // 004 and +3 can find articles if they are read as numbers.
        a.issue = qint64(random.bounded(6)) - 1;
        a.page = 1 + random.bounded(9);
        data.articles.append(a);
        // About one article in six loses its type and, by a separate draw, one in six its issue,
        // so an article may end up with both NULL.
        if (random.bounded(6) == 0)
            nullTypes.append(QString::number(a.id));
        if (random.bounded(6) == 0)
            nullIssues.append(QString::number(a.id));
    }
    writeCollection(dir, data);
    TableFileWriter file(dir, QStringLiteral("ARTICLE"), articleFile(dir));
    // Should no article have been drawn, the list is empty and the condition reads IN (), which
    // SQLite accepts and which matches no row.
    file.exec(QStringLiteral("UPDATE ARTICLE SET \"Article Type\" = NULL WHERE \"Article ID\" IN (%1)")
                  .arg(nullTypes.join(u','))
                  .toUtf8());
    file.exec(QStringLiteral("UPDATE ARTICLE SET \"Issue #\" = NULL WHERE \"Article ID\" IN (%1)")
                  .arg(nullIssues.join(u','))
                  .toUtf8());
    // The counts come after both updates so that they include the NULL types and issues, and
    // before the commit so that they reach the file together with them. A further commit to this
    // file would move its change counter past the stamp.
    writeArticleCounts(file, 2); // the copy's one change after the tool's
    file.commit();
}

// A type is asked for in two of three cases and an issue in one of two. One query in six thus has
// neither, which means every article, and one in three has both.
QueryCriteria randomCriteria(QRandomGenerator& random)
{
    QueryCriteria c;
    if (random.bounded(3) != 0) {
        c.type = true;
        c.typeText = typeAsked[random.bounded(typeAsked.size())];
    }
    if (random.bounded(2) == 0) {
        c.issue = true;
        c.issueText = issueAsked[random.bounded(issueAsked.size())];
    }
    return c;
}

// Three articles are exactly Tip and a fourth is TIP, which a comparison with regard to case
// leaves out. The three Tip articles lie in two issues, so their total is the sum of two rows of
// ARTICLE_COUNT. The tests rely on these numbers and on the titles at either end of the order.
const QList<ArticleRow> fewArticles{{1, "Tip", "", "One", 0, 0, 0, 2, 1, ""},   {2, "Tip", "", "Two", 0, 0, 0, 1, 5, ""},
                                    {3, "Tip", "", "Three", 0, 0, 0, 1, 5, ""}, {4, "Article", "", "Four", 0, 0, 0, 1, 1, ""},
                                    {5, "TIP", "", "Five", 0, 0, 0, 3, 1, ""}};

// In the same transaction as an edit: the stamp follows the change counter, as a
// copied stamp would.
const QByteArray stampFollows = "; UPDATE ARTICLE_COUNT_STAMP SET \"Article File Version\" = \"Article File Version\" + 1";

QueryCriteria typeCriteria(const QString& type)
{
    QueryCriteria c;
    c.type = true;
    c.typeText = type;
    return c;
}

// The tests below edit these lines by index: 0 is SELECT, 1 FROM, 2 WHERE, 3 an empty line and 4
// ORDER BY. With an issue as well, its AND line is 3 and the last two move to 4 and 5.
QStringList typeStatement(const QString& type) { return buildQueryStatement(typeCriteria(type)).lines; }

} // namespace

// The number of articles of a type and issue is taken from the counts the tool
// stores only for a query of a type and issue (told by the query's value, never by
// its statement's text), and only while the counts are the article file's as it
// stands; then it equals the engine's count of the statement the dialog shows.
class TestArticleCounts : public QObject {
    Q_OBJECT
private slots:
    void countEqualsStatement()
    {
        // The seed is fixed, so every run makes the same collections and queries, and the context
        // text of a failure points to a case that can be repeated. An added or removed draw
        // changes all that follow it.
        QRandomGenerator random(20261223);
        for (int collection = 0; collection < 12; ++collection) {
            QTemporaryDir dir;
            writeRandomArticles(dir.path(), random);
            // Each collection gets 32 queries: the whole list in both of its forms and 30 random
            // ones.
            QList<ArticleQuery> queries{ArticleQuery::wholeList(), ArticleQuery::wholeList(true)};
            for (int i = 0; i < 30; ++i)
                queries.append(ArticleQuery::matching(randomCriteria(random)));
            for (const ArticleQuery& value : queries) {
                const QStringList lines = shownStatement(value);
                const QString context = QStringLiteral("collection %1, %2").arg(collection).arg(lines.join(u' '));
                const qint64 expected = engineCount(dir.path(), lines);
                const auto stored = counted(dir.path(), value.criteria);
                // The stored counts have to answer each of these queries, also one without any
                // criterion and one whose type or issue no article has. Falling back to the engine
                // would give the right number but fails here.
                QVERIFY2(stored, qPrintable(context));
                QVERIFY2(*stored == expected, qPrintable(context + QStringLiteral(": %1, the engine counts %2")
                                                                        .arg(*stored)
                                                                        .arg(expected)));
                Query query;
                query.setDatabaseDir(dir.path());
                query.openQuery(value);
                // The row count below would be right with either source, so this flag is what
                // proves that Query took the stored one.
                QVERIFY2(query.shortcuts().storedCount, qPrintable(context));
                QCOMPARE(query.rowCount(), int(expected));
            }
        }
    }

    void otherStatementsAreCountedByTheEngine_data()
    {
        QTest::addColumn<QStringList>("lines");
        const QStringList tip = typeStatement("Tip");
        QueryCriteria both;
        both.type = both.issue = true;
        both.typeText = "Tip";
        both.issueText = "1";
        const QStringList tipInOne = buildQueryStatement(both).lines;
        // The list is taken by value, so each row changes one line of a copy and tip and tipInOne
        // stay as they were for the next row.
        auto edited = [](QStringList lines, int at, const QString& line) {
            lines[at] = line;
            return lines;
        };
        QTest::newRow("one space more") << edited(tip, 2, "WHERE  (ARTICLE.\"Article Type\" = \"Tip\")");
        QTest::newRow("a space after FROM") << edited(tip, 1, "FROM ARTICLE ");
        // A stored count of Tip would be wrong here: without regard to case TIP matches too, which
        // makes four articles instead of three.
        QTest::newRow("a collation") << edited(tip, 2, "WHERE (ARTICLE.\"Article Type\" = \"Tip\" COLLATE NOCASE)");
        QTest::newRow("another comparison") << edited(tip, 2, "WHERE (ARTICLE.\"Article Type\" > \"Tip\")");
        // The value is still 1 and the count the same as for tipInOne. Even a statement that means
        // the same must not be matched to the stored counts by its text.
        QTest::newRow("an issue spelt apart") << edited(tipInOne, 3, "  AND (ARTICLE.\"Issue #\" = + 1)");
        QTest::newRow("issue before type")
            << QStringList{tipInOne[0], tipInOne[1], "WHERE (ARTICLE.\"Issue #\" = 1)",
                           "  AND (ARTICLE.\"Article Type\" = \"Tip\")", tipInOne[4], tipInOne[5]};
        QTest::newRow("the type twice") << edited(tipInOne, 3, "  AND (ARTICLE.\"Article Type\" = \"Tip\")");
        QTest::newRow("lower case") << edited(tip, 0, "select * ");
        QTest::newRow("another order") << edited(tip, 4, "ORDER BY ARTICLE.\"Page Number\"");
        // The stored count for Tip is 3, yet this statement gives one row.
        QTest::newRow("a limit") << (tip + QStringList{"LIMIT 1"});
        QTest::newRow("no empty line") << QStringList{tip[0], tip[1], tip[2], tip[4]};
        QTest::newRow("the whole list in three lines")
            << QStringList{"SELECT *", "FROM ARTICLE", allArticlesStatement().last()};
        // Not a single character differs from what the dialog builds. What keeps the stored counts
        // out is that the statement arrives through setSql and not as an ArticleQuery.
        QTest::newRow("the dialog's own statement, given as text") << tip;
    }

    // A statement given as text is run as it stands, whatever it looks like.
    void otherStatementsAreCountedByTheEngine()
    {
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        writeCollection(dir.path(), CollectionData{fewArticles, {{1, "A", ""}}, {{2, "Grid"}}});
        Query query;
        query.setDatabaseDir(dir.path());
        query.setSql(lines);
        query.open();
        QVERIFY(!query.shortcuts().storedCount);
        QCOMPARE(query.rowCount(), int(engineCount(dir.path(), lines)));
    }

    void otherCriteriaAreCountedByTheEngine_data()
    {
        QTest::addColumn<int>("criterion");
        QTest::newRow("an author") << 0;
        QTest::newRow("a keyword") << 1;
        QTest::newRow("a keyword search") << 2;
    }

    void otherCriteriaAreCountedByTheEngine()
    {
        QFETCH(int, criterion);
        QueryCriteria c;
        c.type = c.issue = true;
        c.typeText = "Tip";
        c.issueText = "1";
        // One of the three ticks is set in each row, while all the values are filled in. Type and
        // issue are ticked throughout, so code that overlooked the third criterion would find a
        // stored count for Tip in issue 1 and return it.
        c.author = criterion == 0;
        c.authorId = 1;
        c.keyword = criterion == 1;
        c.keywordText = "Grid";
        c.search = criterion == 2;
        c.searchText = "Grid";
        QTemporaryDir dir;
        writeCollection(dir.path(), CollectionData{fewArticles, {{1, "A", ""}}, {{2, "Grid"}}});
        QVERIFY(!counted(dir.path(), c));
        Query query;
        query.setDatabaseDir(dir.path());
        query.openQuery(ArticleQuery::matching(c));
        QVERIFY(!query.shortcuts().storedCount);
        QCOMPARE(query.rowCount(), int(engineCount(dir.path(), buildQueryStatement(c).lines)));
    }

    // SQLite raises a file's change counter with each transaction that changes it. An edit without
    // stampFollows therefore leaves the stamp behind, as when another program changes the
    // articles. The rows with stampFollows keep the version in step, so the counts must be refused
    // for the fault the row is named after.
    void usedOnlyWhileSound_data()
    {
        QTest::addColumn<QByteArray>("articleEdit");
        QTest::addColumn<bool>("otherBuildsCounts");
        QTest::addColumn<bool>("wal");
        QTest::addColumn<bool>("used");
        const QByteArray none;
        QTest::newRow("sound") << none << false << false << true;
        QTest::newRow("an article retyped") << QByteArray("UPDATE ARTICLE SET \"Article Type\" = 'Tip' WHERE \"Article ID\" = 4")
                                            << false << false << false;
        QTest::newRow("an article deleted") << QByteArray("DELETE FROM ARTICLE WHERE \"Article ID\" = 2") << false << false
                                            << false;
        // The edit is itself a change of the file: the counter goes up by one while the stamp goes
        // down by one, so they end two apart.
        QTest::newRow("stamp of an earlier change")
            << QByteArray("UPDATE ARTICLE_COUNT_STAMP SET \"Article File Version\" = \"Article File Version\" - 1") << false
            << false << false;
        QTest::newRow("stamp of another order")
            << QByteArray("BEGIN; UPDATE ARTICLE_COUNT_STAMP SET \"Article Order\" = \"Article Order\" + 1" + stampFollows
                          + "; COMMIT")
            << false << false << false;
        QTest::newRow("user version changed") << QByteArray("BEGIN; PRAGMA user_version = 77" + stampFollows + "; COMMIT")
                                              << false << false << false;
        QTest::newRow("counts missing") << QByteArray("BEGIN; DROP TABLE ARTICLE_COUNT" + stampFollows + "; COMMIT") << false
                                        << false << false;
        QTest::newRow("stamp missing") << QByteArray("DROP TABLE ARTICLE_COUNT_STAMP") << false << false << false;
        // The update moves both rows, so each stamp on its own would match the file. Having more
        // than one is the reason to refuse.
        QTest::newRow("two stamps")
            << QByteArray("BEGIN; INSERT INTO ARTICLE_COUNT_STAMP SELECT * FROM ARTICLE_COUNT_STAMP" + stampFollows + "; COMMIT")
            << false << false << false;
        // Joining text to the number turns the stored value into text, which SQLite keeps in the
        // column as it is. Reading it leniently as a number could give the old value back.
        QTest::newRow("stamp as text")
            << QByteArray("BEGIN; UPDATE ARTICLE_COUNT_STAMP SET \"Article Order\" = \"Article Order\" || ' or so'"
                          + stampFollows + "; COMMIT")
            << false << false << false;
        // The view has the same name, columns and rows as the table it replaces, so a plain SELECT
        // would notice nothing. The difference lies in the kind of object.
        QTest::newRow("counts are a view")
            << QByteArray("BEGIN; CREATE TABLE c AS SELECT * FROM ARTICLE_COUNT; DROP TABLE ARTICLE_COUNT;"
                          " CREATE VIEW ARTICLE_COUNT AS SELECT * FROM c" + stampFollows + "; COMMIT")
            << false << false << false;
        QTest::newRow("counts as text")
            << QByteArray("BEGIN; UPDATE ARTICLE_COUNT SET \"Articles\" = 'many'" + stampFollows + "; COMMIT") << false
            << false << false;
        QTest::newRow("counts and stamp of another build") << none << true << false << false;
        // In write-ahead mode SQLite need not raise the change counter with each transaction, so a
        // matching stamp would prove nothing.
        QTest::newRow("article file in a write-ahead log") << none << false << true << false;
    }

    void usedOnlyWhileSound()
    {
        QFETCH(QByteArray, articleEdit);
        QFETCH(bool, otherBuildsCounts);
        QFETCH(bool, wal);
        QFETCH(bool, used);

        QTemporaryDir dir;
        writeCollection(dir.path(), CollectionData{fewArticles, {}, {}});
        const QString file = articleFile(dir.path());
        if (!articleEdit.isEmpty())
            execOnFile(file, articleEdit);
        QTemporaryDir other;
        if (otherBuildsCounts) {
            // Other articles of the same types: every count differs, and so does the order's digest.
            QList<ArticleRow> more = fewArticles;
            // The added article has an issue of its own, 4, so the other build has a type and
            // issue pair that this file's articles lack.
            more.append({9, "Tip", "", "Nine", 0, 0, 0, 4, 1, ""});
            writeArticleTable(other.path(), more);
            // Both tables are emptied and filled from the other build, and then the copied stamp
            // is moved on by one for this transaction. The two tables agree with each other but
            // not with the articles beside them.
            execOnFile(file, "BEGIN; ATTACH '" + QFile::encodeName(articleFile(other.path()))
                                 + "' AS other; DELETE FROM ARTICLE_COUNT; DELETE FROM ARTICLE_COUNT_STAMP;"
                                   " INSERT INTO ARTICLE_COUNT SELECT * FROM other.ARTICLE_COUNT;"
                                   " INSERT INTO ARTICLE_COUNT_STAMP SELECT * FROM other.ARTICLE_COUNT_STAMP"
                                 + stampFollows + "; COMMIT");
        }
        if (wal)
            makeWalMode(file, false);

        QueryCriteria inOne;
        inOne.type = inOne.issue = true;
        inOne.typeText = "Tip";
        inOne.issueText = "1";
        // The three shapes a stored count can answer: a type alone, no criterion, and a type with
        // an issue. A damaged file has to be refused for all of them.
        for (const ArticleQuery& value :
             {ArticleQuery::matching(typeCriteria("Tip")), ArticleQuery::wholeList(), ArticleQuery::matching(inOne)}) {
            const QStringList lines = shownStatement(value);
            const QString context = lines.join(u' ');
            QVERIFY2(counted(dir.path(), value.criteria).has_value() == used, qPrintable(context));
            if (wal)
                continue; // the engine's own reading of such a file is another test's
            Query query;
            query.setDatabaseDir(dir.path());
            query.openQuery(value);
            QVERIFY2(query.shortcuts().storedCount == used, qPrintable(context));
            // This holds in every row of the table: when the counts are refused, the engine's
            // number must take their place.
            QVERIFY2(query.rowCount() == engineCount(dir.path(), lines), qPrintable(context));
        }
    }

    // A count the file holds is the one shown, and a move past the rows the statement
    // gives is a clear error, never a wrong row.
    void queryTakesTheStoredCount()
    {
        QTemporaryDir dir;
        writeCollection(dir.path(), CollectionData{fewArticles, {}, {}});
        // Tip has one count row for issue 1 and one for issue 2, so adding 10 to each raises the
        // total by 20. The stamp follows, so the file still passes as sound and the false number
        // is used.
        execOnFile(articleFile(dir.path()),
                   "BEGIN; UPDATE ARTICLE_COUNT SET \"Articles\" = \"Articles\" + 10 WHERE \"Article Type\" = 'Tip'"
                       + stampFollows + "; COMMIT");
        const QStringList tip = typeStatement("Tip");
        QCOMPARE(engineCount(dir.path(), tip), 3);
        Query query;
        query.setDatabaseDir(dir.path());
        query.openQuery(ArticleQuery::matching(typeCriteria("Tip")));
        QCOMPARE(query.rowCount(), 3 + 20);
        QCOMPARE(query.fieldText("Title"), QStringLiteral("Two"));
        try {
            // By the stored count the last row is the 23rd, but the statement gives only three.
            // The first row could still be shown above, as it exists.
            query.last();
            QFAIL("a row past the statement's rows was shown");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains("The result changed while it was read"), qPrintable(e.message()));
        }
    }

    // The whole list's count is kept on the connection while it lives; a collection
    // replaced meanwhile is still read as it was, and one met afresh is counted afresh.
    void wholeListCountKeptPerConnection()
    {
        QTemporaryDir dir, elsewhere;
        // Without ARTICLE_COUNT the stored counts cannot answer, so the number has to be counted
        // by the engine. Otherwise the kept count would not come into play.
        auto withoutCounts = [](const QString& path, QList<ArticleRow> articles) {
            writeCollection(path, CollectionData{articles, {}, {}});
            execOnFile(articleFile(path), "DROP TABLE ARTICLE_COUNT");
        };
        withoutCounts(dir.path(), fewArticles);
        withoutCounts(elsewhere.path(), fewArticles.mid(0, 2));
        const ArticleQuery whole = ArticleQuery::wholeList();

        Query query;
        query.setDatabaseDir(dir.path());
        query.openQuery(whole);
        QCOMPARE(query.rowCount(), 5);
        // The first opening has nothing to reuse. The count made here is what the two forms below
        // find on the connection.
        QVERIFY(!query.shortcuts().keptCount);
        // Every article, whatever the form: the one-line list and a query with no tick too.
        for (const ArticleQuery& every : {ArticleQuery::wholeList(true), ArticleQuery::matching({})}) {
            query.openQuery(every);
            QVERIFY(query.shortcuts().keptCount);
            QCOMPARE(query.rowCount(), 5);
        }

        // Replaced by a build of two articles while open: the open files are still the ones read.
        withoutCounts(dir.path() + "/new", fewArticles.mid(0, 2));
        for (const QString name : {"ARTICLE.DB", "AUTHOR.DB", "KEYWORD.DB"}) { // the whole set, as a build does
            // QFile::rename does not replace an existing file, so the old one has to go first. On
            // Unix a removed file stays readable for whoever has it open, which the next checks
            // depend on.
            QVERIFY(QFile::remove(dir.filePath(name)));
            QVERIFY(QFile::rename(dir.filePath("new/" + name), dir.filePath(name)));
        }
        // Another query in between shows that the kept count outlasts a change of query on the
        // same connection.
        query.openQuery(ArticleQuery::matching(typeCriteria("Tip")));
        query.openQuery(whole);
        QCOMPARE(query.rowCount(), 5);
        query.last();
        // Count and rows must come from the same files: five articles with Five at the end,
        // although the directory now holds only One and Two.
        QCOMPARE(query.fieldText("Title"), QStringLiteral("Five"));

        // Going to another directory and back ends the use of the old files. The same path then
        // gives two articles, and a count kept by path would still say five.
        query.setDatabaseDir(elsewhere.path());
        query.openQuery(whole);
        QCOMPARE(query.rowCount(), 2);
        query.setDatabaseDir(dir.path());
        query.openQuery(whole);
        QCOMPARE(query.rowCount(), 2);
        query.last();
        // One has the later issue of the two articles, so it comes last although its id is lower.
        QCOMPARE(query.fieldText("Title"), QStringLiteral("One"));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated meta-object code has to be
// included below; without it the program does not link.
QTEST_MAIN(TestArticleCounts)
#include "test_article_counts.moc"
