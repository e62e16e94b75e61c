/*
 * Runs keyword queries over small collections in temporary directories and compares two results:
 * the rows the engine gives for the statement text, and the rows Query shows for the same
 * criteria. One test draws collections and criteria at random, one checks which kinds of query may
 * use the postings, and one edits the files after writing to see when the postings are given up.
 * walkDiffers does the comparing and returns a text instead of asserting, so that its caller can
 * add what was being tested. answeredFromPostings asks separately whether the postings could
 * serve, since equal rows alone do not show which way they came.
 */
#include "HostileCollections.h"
#include "collection/CollectionWriter.h"
#include "core/QueryStatement.h"
#include "data/ArticleStatement.h"
#include "data/Connection.h"
#include "data/Dialect.h"
#include "data/KeywordSearchAnswer.h"
#include "data/Query.h"
#include "data/Statement.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace vantry;
using namespace vantry::testing;

namespace {

// Spellings that differ in case only, letters that fold outside ASCII, the
// wildcard and escape signs, quotes, an empty keyword.
const QStringList keywordPool{
    "Grid", "GRID", "grid", "GridLayout", "layout grid", "Layout", "Äpfel", "äpfel", "ÄPFEL", "Straße", "STRASSE",
    "50% off", "50_off", "a_b", "a\\b", "say \"hi\"", "it's", "ǅemal", "Ωmega", "ωmega", "x", "X", "", "ß",
    "İstanbul", "naïve", "NAÏVE", QString::fromUcs4(U"\U0001D518nicode"), "e\u0301t\u00e9"};

using Rows = QList<QVariantList>;

// What the engine gives for the statement itself, every row and column in order.
Rows plainRows(const QString& dir, const QStringList& lines, QStringList& columns)
{
    auto connection = Connection::ownFor(dir);
    // The lines are in the form the dialog shows, so they are translated before the engine can
    // prepare them.
    Statement plain = connection->prepare(translateStatement(lines).trimmed());
    // The names come from the prepared statement, before any row is read, so an empty result still
    // has its columns.
    columns.clear();
    for (int c = 0; c < plain.columnCount(); ++c)
        columns.append(plain.columnName(c));
    Rows rows;
    while (plain.step(QStringLiteral("test"))) {
        QVariantList row;
        for (int c = 0; c < plain.columnCount(); ++c) {
            // Values keep the type the engine reports, so a number and a text of the same digits
            // stay different. A null becomes an invalid QVariant.
            switch (plain.type(c)) {
            case Statement::Type::Integer: row.append(QVariant(plain.integer(c))); break;
            case Statement::Type::Real: row.append(QVariant(plain.real(c))); break;
            case Statement::Type::Text: row.append(plain.text(c)); break;
            case Statement::Type::Blob: row.append(plain.bytes(c).toByteArray()); break;
            case Statement::Type::Null: row.append(QVariant()); break;
            }
        }
        rows.append(row);
    }
    return rows;
}

bool answeredFromPostings(const QString& dir, const QueryCriteria& criteria)
{
    auto connection = Connection::ownFor(dir);
    // Tests for a value and not for rows: a keyword that nothing matches is still answered, with
    // an empty result.
    return knownKeywordRows(*connection, criteria, articleTableFactsOf(*connection)).has_value();
}

// Opens the query and walks it both ways and by jumps; every row it stands on must
// be the engine's row at that place for the statement the dialog shows. Returns a
// failure or empty.
QString walkDiffers(const QString& dir, const QueryCriteria& criteria, QRandomGenerator& random)
{
    QStringList columns;
    // Read from the files as they are at the moment of the call, so after an edit to the tables
    // the edited state is what Query has to match.
    const Rows expected = plainRows(dir, buildQueryStatement(criteria).lines, columns);
    Query query;
    query.setDatabaseDir(dir);
    query.openQuery(ArticleQuery::matching(criteria));
    // Counts are compared first because rowDiffers uses the query's position as an index into the
    // expected rows.
    if (query.rowCount() != expected.size())
        return QStringLiteral("count %1, the statement gives %2").arg(query.rowCount()).arg(expected.size());
    if (query.fieldNames() != columns)
        return QStringLiteral("other fields");
    // Compares the current row field by field and puts the name of the last move into the message.
    // Positions count from 0 and the message from 1, so index 4 is reported as row 5.
    auto rowDiffers = [&](const char* move) -> QString {
        const int at = query.currentIndex();
        // An empty result must stand at -1, whatever move was tried.
        if (expected.isEmpty())
            return at == -1 ? QString() : QStringLiteral("%1: a row in an empty result").arg(move);
        for (int c = 0; c < columns.size(); ++c)
            if (query.fieldValue(columns[c]) != expected[at][c])
                return QStringLiteral("%1: row %2 field %3 differs").arg(move).arg(at + 1).arg(columns[c]);
        return {};
    };
    QString failure = rowDiffers("open");
    // Up to 40 random moves, ended by the first difference. A move at either end, such as Prior on
    // the first row, is judged by the position the query then reports.
    for (int step = 0; failure.isEmpty() && step < 40; ++step) {
        const int move = random.bounded(5);
        const char* names[] = {"First", "Next", "Prior", "Last", "jump"};
        switch (move) {
        case 0: query.first(); break;
        case 1: query.next(); break;
        case 2: query.prior(); break;
        case 3: query.last(); break;
        // An empty result would leave no number to draw from; with at least 1 as the bound, the
        // jump goes to row 0.
        default: query.moveToRow(random.bounded(qMax(1, int(expected.size())))); break;
        }
        failure = rowDiffers(names[move]);
    }
    return failure;
}

CollectionData randomCollection(QRandomGenerator& random)
{
    CollectionData data;
    QList<qint64> ids;
    // The limit is drawn anew on each pass, so the count ends somewhere from 20 to 79, far more
    // often near 20. Ids grow by 1 to 4 and so have gaps, which keeps an id from doubling as a
    // position.
    for (qint64 id = 1; ids.size() < 20 + int(random.bounded(60)); id += 1 + random.bounded(4))
        ids.append(id);
    for (const qint64 id : ids) {
        ArticleRow a;
        a.id = id;
        a.type = random.bounded(2) ? QStringLiteral("Tip") : QStringLiteral("Article");
        a.title = QStringLiteral("Title %1").arg(id);
        a.issue = 1 + random.bounded(4); // few issues and pages: many ties in the order
        a.page = 1 + random.bounded(5);
        a.summary = QStringLiteral("Summary %1").arg(id);
        data.articles.append(a);
    }
    // Articles in no order of id; some keyword rows name no article.
    for (qsizetype i = data.articles.size() - 1; i > 0; --i)
        data.articles.swapItemsAt(i, random.bounded(i + 1));
    // Three keyword rows for each article on average. Nothing prevents repeats, so an article may
    // carry the same keyword twice or have none.
    for (int i = 0; i < 3 * ids.size(); ++i) {
        // About one row in ten names an article that does not exist. Ids reach 313 at most (79
        // articles in steps of 4, from 1), so 9000 and up never meets a real one.
        const qint64 article = random.bounded(10) == 0 ? 9000 + i : ids[random.bounded(ids.size())];
        data.keywords.append({article, keywordPool[random.bounded(keywordPool.size())]});
    }
    return data;
}

QString changedCase(const QString& text, QRandomGenerator& random)
{
    switch (random.bounded(3)) {
    // Changing case can change the length as well: "Straße" becomes "STRASSE", which is in the
    // pool as a keyword of its own.
    case 0: return text.toUpper();
    case 1: return text.toLower();
    default: return text;
    }
}

// Now and then a type (one no article has among them) and an issue as the number box may hold it.
void addTypeAndIssue(QueryCriteria& c, QRandomGenerator& random)
{
    // Articles are drawn as "Tip" or "Article", so "tip" differs from a real type in case alone.
    const QStringList types{"Tip", "Article", "tip", "Ärger"};
    // Different spellings of numbers, with signs and leading zeros. Drawn issues run from 1 to 4,
    // so 7 belongs to no article.
    const QStringList issues{"1", "2", "+3", "004", "-0", "7"};
    // Type and issue are drawn independently, one time in three and one in four, so a query may
    // have both, one or neither.
    if (random.bounded(3) == 0) {
        c.type = true;
        c.typeText = types[random.bounded(types.size())];
    }
    if (random.bounded(4) == 0) {
        c.issue = true;
        c.issueText = issues[random.bounded(issues.size())];
    }
}

QueryCriteria randomCriteria(QRandomGenerator& random)
{
    QueryCriteria c;
    // Drawn before the branches, so the whole keyword and the piece searched for both come from
    // words the collections are built from.
    const QString word = keywordPool[random.bounded(keywordPool.size())];
    if (random.bounded(3) == 0) {
        c.keyword = true;
        c.keywordText = changedCase(word, random);
        addTypeAndIssue(c, random);
        // Returning here keeps the two conditions apart: a drawn query has a keyword or a search
        // text, not both.
        return c;
    }
    c.search = true;
    addTypeAndIssue(c, random);
    if (random.bounded(2) == 0) {
        // An empty word has no position to draw, so it starts at 0. Otherwise a piece of up to
        // three characters is cut out: from 3 with length 3, "GridLayout" gives "dLa". Length 0
        // gives an empty search, and a cut can split the surrogate pair of the one keyword that
        // has a character beyond 16 bits.
        const int from = word.isEmpty() ? 0 : random.bounded(word.size());
        c.searchText = changedCase(word.mid(from, random.bounded(4)), random);
    } else {
        // Letters mixed with the wildcard signs, the backslash, both quotes and a space. Up to
        // three are drawn, so the text may also stay empty.
        const QString signs = QStringLiteral("gGrRdD%_\\\"'äÄßsS ");
        for (int n = random.bounded(4); n > 0; --n)
            c.searchText += signs[random.bounded(signs.size())];
    }
    return c;
}

// Raises the stored version by one, to match an edit that moves the keyword file on by one. For
// that the edit and this update must share a single BEGIN and COMMIT. The text opens with a
// semicolon, so it is appended straight to a statement that has none.
const QByteArray forgedStamp = "; UPDATE KEYWORD_POSTING_STAMP SET \"Keyword File Version\" = \"Keyword File Version\" + 1";

// Three spellings of one word spread over articles 1, 2, 3 and 5. Article 4 has none of them, so
// giving it 'grid' later changes what a search finds.
const QList<KeywordRow> stampKeywords{{1, "Grid"}, {2, "GRID"}, {2, "layout"}, {3, "grid"}, {4, "Other"}, {5, "Grid"}};
// Articles 2 and 3 differ in id and title alone, so an order by issue and page leaves them tied.
const QList<ArticleRow> stampArticles{{1, "Tip", "", "One", 0, 0, 0, 2, 1, ""}, {2, "Tip", "", "Two", 0, 0, 0, 1, 5, ""},
                                      {3, "Tip", "", "Three", 0, 0, 0, 1, 5, ""}, {4, "Tip", "", "Four", 0, 0, 0, 1, 1, ""},
                                      {5, "Tip", "", "Five", 0, 0, 0, 3, 1, ""}};

} // namespace

// A keyword condition answered from the tool's keyword postings gives, row for
// row and in order, what the statement gives the engine; and the postings are
// used only while they belong to the tables as they stand.
class TestKeywordPostings : public QObject {
    Q_OBJECT
private slots:
    void answerEqualsStatement()
    {
        // The fixed seed repeats the same collections, queries and moves on every run. One
        // generator serves them all, so an added draw anywhere changes everything drawn after it.
        QRandomGenerator random(20261223);
        for (int collection = 0; collection < 12; ++collection) {
            QTemporaryDir dir;
            writeCollection(dir.path(), randomCollection(random));
            for (int i = 0; i < 30; ++i) {
                const QueryCriteria criteria = randomCriteria(random);
                const QStringList lines = buildQueryStatement(criteria).lines;
                // Names the collection and the whole statement, enough to find a failing case
                // again among the 360.
                const QString context = QStringLiteral("collection %1, %2").arg(collection).arg(lines.join(u' '));
                // Without this check a query that fell back to the engine would pass by comparing
                // the engine with itself.
                QVERIFY2(answeredFromPostings(dir.path(), criteria), qPrintable(context));
                const QString failure = walkDiffers(dir.path(), criteria, random);
                QVERIFY2(failure.isEmpty(), qPrintable(context + QStringLiteral(": ") + failure));
            }
        }
    }

    // A keyword query with an author, and any statement given as text (the dialog's
    // own included), run as they stand.
    void otherStatementsRunThemselves()
    {
        QTemporaryDir dir;
        writeCollection(dir.path(), CollectionData{stampArticles, {}, stampKeywords});
        QueryCriteria author;
        author.keyword = true;
        author.keywordText = QStringLiteral("Grid");
        author.author = true;
        author.authorId = 1;
        QueryCriteria search;
        search.search = true;
        search.searchText = QStringLiteral("grid");
        QStringList edited = buildQueryStatement(search).lines;
        // Index 5 counts on the lines buildQueryStatement gives for a plain search. Here that line
        // is replaced, while the two cases below insert theirs in front of it.
        edited[5] = QStringLiteral("  AND ARTICLE.\"Page Number\" > 1");
        QStringList typeEdited = buildQueryStatement(search).lines;
        typeEdited.insert(5, QStringLiteral("  AND (ARTICLE.\"Article Type\" > \"Tip\")"));
        QStringList hugeIssue = buildQueryStatement(search).lines;
        // The number is larger than a signed 64-bit integer can hold, whose limit is
        // 9223372036854775807.
        hugeIssue.insert(5, QStringLiteral("  AND (ARTICLE.\"Issue #\" = 99999999999999999999)"));
        QVERIFY(!answeredFromPostings(dir.path(), author));
        // The first statement is unedited, which shows that being given as text is enough to keep
        // the postings out, whatever the text says.
        for (const QStringList& lines : {buildQueryStatement(search).lines, edited, typeEdited, hugeIssue}) {
            QStringList columns;
            Query query;
            query.setDatabaseDir(dir.path());
            query.setSql(lines);
            query.open();
            QVERIFY2(!query.shortcuts().keywordPostings, qPrintable(lines.join(u' ')));
            QCOMPARE(query.rowCount(), plainRows(dir.path(), lines, columns).size());
        }
        // One Query is opened twice, so shortcuts() must describe the latest opening and not keep
        // the answer of the one before.
        Query query;
        query.setDatabaseDir(dir.path());
        query.openQuery(ArticleQuery::matching(author));
        QVERIFY(!query.shortcuts().keywordPostings);
        query.openQuery(ArticleQuery::matching(search));
        QVERIFY(query.shortcuts().keywordPostings);
    }

    void usedOnlyWhileSound_data()
    {
        QTest::addColumn<QByteArray>("keywordEdit");
        QTest::addColumn<QByteArray>("articleEdit");
        QTest::addColumn<bool>("otherArticleFile");
        QTest::addColumn<bool>("wal");
        QTest::addColumn<bool>("used");
        // An empty edit means that the file is left as written.
        const QByteArray none;
        QTest::newRow("sound") << none << none << false << false << true;
        // The one damaged case in which the postings still serve: the index is gone, but the
        // postings' rows are untouched.
        QTest::newRow("keyword index of the postings missing")
            << QByteArray("BEGIN; DROP INDEX KEYWORD_POSTING_KEYWORD" + forgedStamp + "; COMMIT") << none << false << false
            << true;
        QTest::newRow("postings missing") << QByteArray("DROP TABLE KEYWORD_POSTING") << none << false << false << false;
        QTest::newRow("stamp missing") << QByteArray("DROP TABLE KEYWORD_POSTING_STAMP") << none << false << false << false;
        QTest::newRow("stale: keyword row added") << QByteArray("INSERT INTO KEYWORD VALUES (4, 'grid')") << none << false
                                                  << false << false;
        // The same added row as above, but the version now agrees with the file, so the change has
        // to be noticed by other means.
        QTest::newRow("stale, stamp forged: keyword row added")
            << QByteArray("BEGIN; INSERT INTO KEYWORD VALUES (4, 'grid')" + forgedStamp + "; COMMIT") << none << false << false
            << false;
        QTest::newRow("stale: article moved to another page")
            << none << QByteArray("UPDATE ARTICLE SET \"Page Number\" = 9 WHERE \"Article ID\" = 2") << false << false << false;
        // The keyword row for article 3 stays behind and now names an article that is gone.
        QTest::newRow("stale: article deleted") << none << QByteArray("DELETE FROM ARTICLE WHERE \"Article ID\" = 3") << false
                                                << false << false;
        QTest::newRow("article file of another collection") << none << none << true << false << false;
        QTest::newRow("keyword file in a write-ahead log") << none << none << false << true << false;
        // The view returns the very rows the table had, so what differs is the kind of object and
        // not the content.
        QTest::newRow("postings are a view")
            << QByteArray("BEGIN; CREATE TABLE p AS SELECT * FROM KEYWORD_POSTING; DROP TABLE KEYWORD_POSTING;"
                          " CREATE VIEW KEYWORD_POSTING AS SELECT * FROM p" + forgedStamp + "; COMMIT")
            << none << false << false << false;
        // The copy is made before the update, so both stamps carry the raised version and neither
        // stands out as stale.
        QTest::newRow("two stamps")
            << QByteArray("BEGIN; INSERT INTO KEYWORD_POSTING_STAMP SELECT * FROM KEYWORD_POSTING_STAMP" + forgedStamp
                          + "; COMMIT")
            << none << false << false << false;
        // Seven bytes are one short of the eight-byte values written in the rows further down.
        QTest::newRow("postings cut short")
            << QByteArray("BEGIN; UPDATE KEYWORD_POSTING SET \"Articles\" = substr(\"Articles\", 1, 7)" + forgedStamp
                          + "; COMMIT")
            << none << false << false << false;
        // Eight characters, as long as the eight-byte values below, so the length looks right and
        // the type is what differs.
        QTest::newRow("postings as text")
            << QByteArray("BEGIN; UPDATE KEYWORD_POSTING SET \"Articles\" = 'abcdefgh'" + forgedStamp + "; COMMIT") << none
            << false << false << false;
        QTest::newRow("place beyond the articles")
            << QByteArray("BEGIN; UPDATE KEYWORD_POSTING SET \"Articles\" = x'6300000001000000'" + forgedStamp + "; COMMIT")
            << none << false << false << false;
        // The two values agree in their first four bytes and differ in the next four. Each looks
        // sound alone; the conflict appears when a search matches both spellings.
        QTest::newRow("one place, two articles")
            << QByteArray("BEGIN; UPDATE KEYWORD_POSTING SET \"Articles\" = x'0000000001000000' WHERE \"Keyword\" = 'Grid';"
                          " UPDATE KEYWORD_POSTING SET \"Articles\" = x'0000000002000000' WHERE \"Keyword\" = 'GRID'"
                          + forgedStamp + "; COMMIT")
            << none << false << false << false;
    }

    void usedOnlyWhileSound()
    {
        QFETCH(QByteArray, keywordEdit);
        QFETCH(QByteArray, articleEdit);
        QFETCH(bool, otherArticleFile);
        QFETCH(bool, wal);
        QFETCH(bool, used);

        QTemporaryDir dir;
        // The collection is written whole and sound first; the damage is done afterwards, in the
        // order edits, exchange of the article file, write-ahead log.
        writeCollection(dir.path(), CollectionData{stampArticles, {}, stampKeywords});
        const QString keywordFile = QDir(dir.path()).filePath(QStringLiteral("KEYWORD.DB"));
        const QString articleFile = QDir(dir.path()).filePath(QStringLiteral("ARTICLE.DB"));
        if (!keywordEdit.isEmpty())
            execOnFile(keywordFile, keywordEdit);
        if (!articleEdit.isEmpty())
            execOnFile(articleFile, articleEdit);
        if (otherArticleFile) {
            // The same articles in another order, written alone the same way.
            QList<ArticleRow> moved = stampArticles;
            // Moving the first article from issue 2 to issue 1 changes its place in the order,
            // while ids and titles stay the same.
            moved[0].issue = 1;
            QTemporaryDir other;
            writeArticleTable(other.path(), moved);
            // QFile::copy does not overwrite, so the old file has to go first.
            QVERIFY(QFile::remove(articleFile));
            QVERIFY(QFile::copy(QDir(other.path()).filePath(QStringLiteral("ARTICLE.DB")), articleFile));
        }
        if (wal)
            makeWalMode(keywordFile, false);

        QRandomGenerator random(7);
        // Each matches both spellings of "one place, two articles".
        for (const char* text : {"grid", "GRI", "%", "d"}) {
            QueryCriteria c;
            c.search = true;
            c.searchText = QString::fromUtf8(text);
            // Asked for each text, because whether the postings serve must depend on the files and
            // not on what is searched for.
            QCOMPARE(answeredFromPostings(dir.path(), c), used);
            // Runs whether or not the postings are used: giving them up may change how the rows
            // are found, but never which rows or their order.
            const QString failure = walkDiffers(dir.path(), c, random);
            QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(text, failure)));
        }
    }
};

QTEST_MAIN(TestKeywordPostings)
#include "test_keyword_postings.moc"
