// The index engine: statements, moves, fields, positions and its errors.
#include "FixtureCollection.h"
#include "collection/CollectionWriter.h"
#include "data/Query.h"
#include "data/Statements.h"
#include "data/TableReader.h"
#include "platform/Error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vantry;
using namespace vantry::testing;

namespace {

// Feeds each table's bytes and then its name into one SHA-256. A file that can't be opened adds
// just its name, so a table with content that vanishes between two calls changes the digest. Files
// other than these three are not covered.
QByteArray digestOf(const QString& dir)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char* name : {"ARTICLE.DB", "AUTHOR.DB", "KEYWORD.DB"}) {
        QFile f(QDir(dir).filePath(QString::fromLatin1(name)));
        if (f.open(QIODevice::ReadOnly))
            hash.addData(f.readAll());
        hash.addData(QByteArray(name));
    }
    return hash.result();
}

// Collects one integer field from every row, in result order. An empty result returns before
// first() is called. The query is left on its last row, so a caller that reads further has to
// position it again.
QList<int> column(Query& q, const QString& field)
{
    QList<int> values;
    if (q.rowCount() == 0)
        return values;
    q.first();
    for (;;) {
        values.append(q.fieldInt(field));
        // The last row is recognised by its index, after its value was taken and before next() is
        // called. The walk thus does not depend on what next() does at the end, and a single row
        // gives exactly one value.
        if (q.currentIndex() == q.rowCount() - 1)
            break;
        q.next();
    }
    return values;
}

// The same walk as column(), for text fields.
QStringList texts(Query& q, const QString& field)
{
    QStringList values;
    if (q.rowCount() == 0)
        return values;
    q.first();
    for (;;) {
        values.append(q.fieldText(field));
        if (q.currentIndex() == q.rowCount() - 1)
            break;
        q.next();
    }
    return values;
}

// Turns a thrown Error into its kind, so that a test can compare it. An empty result means that f
// returned normally. The message is written just when an Error is caught; otherwise the caller's
// string keeps its value. Exceptions of other types pass through and fail the test.
QString errorKindOf(const std::function<void()>& f, QString* message = nullptr)
{
    try {
        f();
    } catch (const Error& e) {
        if (message)
            *message = e.message();
        return e.kind();
    }
    return QString();
}

} // namespace

// The fixture directory is written once and then shared by the test functions, so none of them may
// change it. Cases that need damaged or large tables build them in a QTemporaryDir of their own.
class EngineTest : public QObject {
    Q_OBJECT

    FixtureCollection fixture;

    // Opens the statement on the fixture tables and returns the error message, empty on success.
    // Callers compare with QString(), so a failure shows its text in the test output. One Query
    // may be passed repeatedly; each call replaces the statement before.
    QString run(Query& q, const QStringList& sql)
    {
        q.setDatabaseDir(fixture.path());
        q.setSql(sql);
        QString failure;
        errorKindOf([&] { q.open(); }, &failure);
        return failure;
    }

private slots:
    // Qt Test calls this once before the first test function. The expected rows below are worked
    // out from this data, so a changed row can alter the results of several cases.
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
        fixture.writeAuthors({{1, "Ann Archer", "Bio one."}, {2, "Bo Brand", "Bio two."}, {3, "Cy Cole", ""}});
        // Article 1 has three keywords in mixed case and article 6 has two; these rows carry the
        // checks on ordering and on repeated articles.
        fixture.writeKeywords({{1, "Zeta"}, {1, "alpha"}, {1, "Beta"}, {2, "Grid"}, {3, "Title"}, {4, "say \"hi\""},
                               {5, "Éditeur"}, {6, "grid layout"}, {6, "Threads"}});
    }

    void allArticlesInIssueAndPageOrder()
    {
        Query q;
        for (const QStringList& s1 : {allArticlesStatement(), allArticlesStatementOneLine()}) {
            QCOMPARE(run(q, s1), QString());
            QCOMPARE(q.rowCount(), 6);
            // Issue 1 holds article 3 on page 5 and article 5 on page 9, issue 2 holds 6 and 4 on
            // pages 1 and 7, issue 3 holds 2 and 1 on pages 2 and 10. Pages must compare as
            // numbers: as text, 10 would come before 2.
            QCOMPARE(column(q, QStringLiteral("Article ID")), (QList<int>{3, 5, 6, 4, 2, 1}));
        }
    }

    void keywordsOfOneArticleIgnoreCaseInOrder()
    {
        Query q;
        QCOMPARE(run(q, articleKeywordsStatement(1)), QString());
        // Ordering by character code would put the capitals first: Beta, Zeta, alpha.
        QCOMPARE(texts(q, QStringLiteral("Keyword")), (QStringList{"alpha", "Beta", "Zeta"}));
        // No keyword belongs to article 0, so the statement succeeds with no rows. Reading a field
        // then gives an empty text or 0 and throws nothing.
        QCOMPARE(run(q, articleKeywordsStatement(0)), QString());
        QCOMPARE(q.rowCount(), 0);
        QCOMPARE(q.fieldText(QStringLiteral("Keyword")), QString());
        QCOMPARE(q.fieldInt(QStringLiteral("KeyUp")), 0);
    }

    void statementsGiveTheirRows_data()
    {
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QList<int>>("ids");
        // Shared by the rows below, since the expected ids are compared in sequence and need a
        // fixed order.
        const QString order = QStringLiteral("ORDER BY ARTICLE.\"Issue #\", ARTICLE.\"Page Number\"");
        QTest::newRow("type Tip") << QStringList{"SELECT * ", "FROM ARTICLE", "WHERE (ARTICLE.\"Article Type\" = \"Tip\")", "", order}
                                  << QList<int>{3, 2};
        // Two keywords match GRID: "Grid" of article 2 and "grid layout" of article 6. Article 6
        // is in issue 2, so the issue condition leaves article 2 alone.
        QTest::newRow("search GRID in issue 3")
            << QStringList{"SELECT ARTICLE.* ", "FROM ARTICLE, KEYWORD", "WHERE (ARTICLE.\"Article ID\" = KEYWORD.\"Article ID\")",
                           "  AND", " (KEYWORD.\"Keyword\" LIKE \"%GRID%\")", "  AND (ARTICLE.\"Issue #\" = 3)", "", order}
            << QList<int>{2};
        // Author 2 is first author of articles 2, 5 and 6 and second author of article 3, so a
        // search of the first column alone would miss article 3.
        QTest::newRow("author 2 anywhere")
            << QStringList{"SELECT * ", "FROM ARTICLE", "WHERE (", " (ARTICLE.\"Author 1\" = 2)", ") OR (",
                           " (ARTICLE.\"Author 2\" = 2)", ") OR (", " (ARTICLE.\"Author 3\" = 2)", ")", order}
            << QList<int>{3, 5, 6, 2};
        QTest::newRow("no criteria") << QStringList{"SELECT * ", "FROM ARTICLE", "", order} << QList<int>{3, 5, 6, 4, 2, 1};
        // A keyword spelled like a field name is a value, never the field.
        QTest::newRow("keyword Title")
            << QStringList{"SELECT ARTICLE.* ", "FROM ARTICLE, KEYWORD", "WHERE (ARTICLE.\"Article ID\" =",
                           "       KEYWORD.\"Article ID\") ", "  AND (KEYWORD.\"Keyword\" = \"Title\")", "", order}
            << QList<int>{3};
        // Inside a quoted value a doubled quote stands for one, so the pattern reads %Y "HI"% and
        // matches the keyword say "hi" of article 4.
        QTest::newRow("value with a double quote")
            << QStringList{"SELECT ARTICLE.* ", "FROM ARTICLE, KEYWORD", "WHERE (ARTICLE.\"Article ID\" = KEYWORD.\"Article ID\")",
                           "  AND", " (KEYWORD.\"Keyword\" LIKE \"%Y \"\"HI\"\"%\")", "", order}
            << QList<int>{4};
        QTest::newRow("LIKE ignores case outside ASCII")
            << QStringList{"SELECT ARTICLE.* ", "FROM ARTICLE, KEYWORD", "WHERE (ARTICLE.\"Article ID\" = KEYWORD.\"Article ID\")",
                           "  AND", " (KEYWORD.\"Keyword\" LIKE \"%ÉDIT%\")", "", order}
            << QList<int>{5};
        // The join gives one row per matching keyword and nothing removes duplicates: article 6
        // matches by "grid layout" and "Threads", article 1 by "Zeta" and "Beta", while "alpha"
        // has no T.
        QTest::newRow("one article per matching keyword row")
            << QStringList{"SELECT ARTICLE.* ", "FROM ARTICLE, KEYWORD", "WHERE (ARTICLE.\"Article ID\" = KEYWORD.\"Article ID\")",
                           "  AND", " (KEYWORD.\"Keyword\" LIKE \"%T%\")", "", order}
            << QList<int>{3, 5, 6, 6, 1, 1};
        // The compiled pattern is kept only while the pattern stays the same.
        QTest::newRow("a pattern that changes every row")
            << QStringList{"SELECT ARTICLE.* ", "FROM ARTICLE, KEYWORD", "WHERE (ARTICLE.\"Article ID\" = KEYWORD.\"Article ID\")",
                           "  AND", " (KEYWORD.\"Keyword\" LIKE KEYWORD.\"Keyword\")", "", order}
            << QList<int>{3, 5, 6, 6, 4, 2, 1, 1, 1};
    }

    void statementsGiveTheirRows()
    {
        QFETCH(QStringList, sql);
        QFETCH(QList<int>, ids);
        Query q;
        QCOMPARE(run(q, sql), QString());
        QCOMPARE(q.rowCount(), ids.size());
        QCOMPARE(column(q, QStringLiteral("Article ID")), ids);
    }

    void writingIsRefusedAndFilesStayAsTheyWere_data()
    {
        QTest::addColumn<QStringList>("sql");
        QTest::newRow("delete") << QStringList{"DELETE FROM ARTICLE"};
        QTest::newRow("update") << QStringList{"UPDATE ARTICLE SET \"Title\" = \"x\""};
        // The first statement is a plain SELECT, so the refusal has to come from the text after
        // the semicolon.
        QTest::newRow("two statements") << QStringList{"SELECT * FROM ARTICLE;", "DELETE FROM ARTICLE"};
        QTest::newRow("attach") << QStringList{"ATTACH DATABASE \"x.db\" AS x"};
        QTest::newRow("pragma") << QStringList{"PRAGMA writable_schema = 1"};
        QTest::newRow("create") << QStringList{"CREATE TABLE T (a)"};
        // This one would write nothing. It is here because an unknown field has to fail with the
        // same error kind and leave the query closed too.
        QTest::newRow("misspelt field") << QStringList{"SELECT * FROM ARTICLE WHERE ARTICLE.\"Titel\" = 1"};
    }

    void writingIsRefusedAndFilesStayAsTheyWere()
    {
        QFETCH(QStringList, sql);
        const QByteArray before = digestOf(fixture.path());
        Query q;
        q.setDatabaseDir(fixture.path());
        // Reading first attaches every table, so a write would find them.
        q.setSql(QStringList{"SELECT * FROM ARTICLE, AUTHOR, KEYWORD"});
        q.open();
        q.setSql(sql);
        QString message;
        QCOMPARE(errorKindOf([&] { q.open(); }, &message), kind::Database);
        QVERIFY(!message.isEmpty());
        // The query was open on the earlier SELECT; a failed open() must not leave that result in
        // place.
        QVERIFY(!q.isOpen());
        QCOMPARE(digestOf(fixture.path()), before);
        // The digest reads three named tables and would not notice a new file, so the one ATTACH
        // names is checked by itself.
        QVERIFY(!QFile::exists(fixture.filePath("x.db")));
    }

    void brokenTablesGiveReadableErrors_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing file") << "missing" << "does not exist";
        QTest::newRow("not a database") << "garbage" << "not a database";
        QTest::newRow("directory in its place") << "directory" << "not a file";
        QTest::newRow("file without the table") << "othertable" << "holds no table";
        QTest::newRow("table without a field") << "nofield" << "no such column";
    }

    void brokenTablesGiveReadableErrors()
    {
        QFETCH(QString, setup);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString file = dir.filePath("ARTICLE.DB");
        // "missing" has no branch here: the directory stays empty and the statement finds no
        // ARTICLE.DB.
        if (setup == "garbage") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        } else if (setup == "directory") {
            QVERIFY(QDir().mkdir(file));
        } else if (setup == "othertable") {
            writeAuthorTable(dir.path(), {});
            // The result is a valid table file under the wrong name: ARTICLE.DB exists and can be
            // read, but the table inside is the author table.
            QVERIFY(QFile::rename(dir.filePath("AUTHOR.DB"), file));
        }
        Query q;
        q.setDatabaseDir(dir.path());
        if (setup == "nofield") {
            // The table is there, the field the statement names is not.
            writeKeywordTable(dir.path(), {{1, "x"}});
            q.setSql({"SELECT * FROM KEYWORD ORDER BY KEYWORD.\"Issue #\""});
        } else {
            q.setSql(allArticlesStatement());
        }
        QString message;
        QCOMPARE(errorKindOf([&] { q.open(); }, &message), kind::Database);
        QVERIFY2(message.contains(expected), qPrintable(message));
    }

    void fieldsByNameIgnoreCase()
    {
        Query q;
        QCOMPARE(run(q, allArticlesStatement()), QString());
        // No first() is needed: a query just opened stands on its first row, here article 3 with
        // the title "Title" in issue 1.
        QCOMPARE(q.fieldText("title"), QStringLiteral("Title"));
        QCOMPARE(q.fieldInt("ISSUE #"), 1);
        QCOMPARE(errorKindOf([&] { q.fieldText("Nope"); }), kind::Database);
    }

    // Long results are read as they are shown; every row must still come in order.
    void longResultsReadInPieces()
    {
        QTemporaryDir dir;
        QList<ArticleRow> rows;
        const int count = 1500;
        for (int i = 1; i <= count; ++i) {
            ArticleRow r;
            r.id = i;
            r.type = i % 3 ? "Article" : "Tip";
            r.title = QString("Title %1").arg(i);
            // Ids run against the issue order: id 1 gets 1499 / 10 + 1 = 150 and id 1500 gets
            // issue 1. Rows returned in the order they were written would therefore fail. The ten
            // ids of an issue differ in i % 10, so no two rows share issue and page.
            r.issue = (count - i) / 10 + 1;
            r.page = i % 10;
            rows.append(r);
        }
        writeArticleTable(dir.path(), rows);
        std::sort(rows.begin(), rows.end(), [](const ArticleRow& a, const ArticleRow& b) {
            return std::tie(a.issue, a.page, a.id) < std::tie(b.issue, b.page, b.id);
        });
        Query q;
        q.setDatabaseDir(dir.path());
        q.setSql(allArticlesStatement());
        q.open();
        QCOMPARE(q.rowCount(), count);
        for (int i = 0; i < count; i += 1) {
            QCOMPARE(q.fieldInt("Article ID"), int(rows[i].id));
            // Also called on the last row, where it must not throw; prior() below is likewise
            // called on the first.
            q.next();
        }
        q.last();
        for (int i = count - 1; i >= 0; i -= 1) {
            QCOMPARE(q.fieldInt("Article ID"), int(rows[i].id));
            // Positions count from 1, so the last row, index 1499, reports 1500.
            QCOMPARE(recordPosition(&q), i + 1);
            q.prior();
        }
        q.setSql({"SELECT * FROM ARTICLE WHERE ARTICLE.\"Article Type\" = \"Tip\" ORDER BY ARTICLE.\"Title\""});
        q.open();
        QCOMPARE(q.rowCount(), count / 3);
        q.last();
        // Titles sort as text. The Tip rows are the multiples of 3, and "Title 999" comes after
        // "Title 1500" because 9 is greater than 1.
        QCOMPARE(q.fieldText("Title"), QStringLiteral("Title 999"));
    }

    void tableReaderGivesRowsInKeyOrder()
    {
        TableReader reader;
        reader.setDatabaseDir(fixture.path());
        reader.setTableName("AUTHOR.DB");
        reader.open();
        QStringList names;
        // eof() turns true after next() has left the last row, not on it, so this loop also
        // collects the last name.
        while (!reader.eof()) {
            names.append(reader.fieldText("NAME"));
            reader.next();
        }
        QCOMPARE(names, (QStringList{"Ann Archer", "Bo Brand", "Cy Cole"}));
        // Going back to the first row has to work after the end was reached.
        reader.first();
        QCOMPARE(reader.fieldInt("author id"), 1);
        reader.close();
        QVERIFY(!reader.isOpen());

        TableReader missing;
        missing.setDatabaseDir(fixture.path());
        missing.setTableName("NOTHERE.DB");
        QCOMPARE(errorKindOf([&] { missing.open(); }), kind::Database);
    }
};

// The engine needs no window system, so the tests run under a QCoreApplication. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(EngineTest)
#include "test_engine.moc"
