// String values that hold a NUL character: the engine ends a statement at one,
// so without care a search for such a text failed as an unterminated string.
#include "FixtureCollection.h"
#include "core/QueryStatement.h"
#include "data/Dialect.h"
#include "data/Query.h"
#include "platform/Error.h"

#include <QTest>

using namespace vantry;
using vantry::testing::FixtureCollection;

namespace {

const QChar Nul(0);

// Joined from three parts because fromUtf8 on a plain C string stops at the first NUL.
QString withNul(const char* before, const char* after) { return QString::fromUtf8(before) + Nul + QString::fromUtf8(after); }

} // namespace

// Runs searches against three articles whose keywords are "a NUL b", "ab" and the NUL alone, once
// with the values written into the statement and once with them bound.
class TestStringValues : public QObject {
    Q_OBJECT

    FixtureCollection fixture_;

    // Takes the values as part of the statement's text. Ids come back in row order with duplicates
    // kept, so a comparison also checks order and count.
    QList<int> articlesOf(const QStringList& statement)
    {
        Query query;
        query.setDatabaseDir(fixture_.path());
        query.setSql(statement);
        query.open();
        QList<int> ids;
        for (int row = 0; row < query.rowCount(); ++row)
            ids.append(query.valueAt(row, QStringLiteral("Article ID")).toInt());
        return ids;
    }

    // The same criteria as the main window opens them: the values bound, not written in.
    QList<int> articlesOf(const QueryCriteria& criteria)
    {
        Query query;
        query.setDatabaseDir(fixture_.path());
        query.openQuery(ArticleQuery::matching(criteria));
        QList<int> ids;
        for (int row = 0; row < query.rowCount(); ++row)
            ids.append(query.valueAt(row, QStringLiteral("Article ID")).toInt());
        return ids;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(fixture_.isValid());
        QList<testing::FixtureArticle> articles(3);
        for (int i = 0; i < articles.size(); ++i)
            articles[i].id = i + 1;
        fixture_.writeArticles(articles);
        // Article 2 is the control: if the NUL were dropped on the way, "a NUL b" would find "ab"
        // as well.
        fixture_.writeKeywords({{1, withNul("a", "b")}, {2, "ab"}, {3, withNul("", "")}});
    }

    void criteriaWithNul_data()
    {
        QTest::addColumn<bool>("search");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QList<int>>("articles");
        QTest::newRow("search inside") << true << withNul("a", "b") << QList<int>{1};
        // A search matches inside a keyword, so articles 1 and 3 are found; the equality row below
        // finds only article 3.
        QTest::newRow("search for the NUL alone") << true << QString(Nul) << QList<int>{1, 3};
        // The wildcards stay active: "_" needs a character after the NUL, which article 1 has in
        // "b" and article 3 lacks.
        QTest::newRow("search with wildcards around it") << true << withNul("%", "_") << QList<int>{1};
        QTest::newRow("keyword equal") << false << withNul("a", "b") << QList<int>{1};
        QTest::newRow("keyword of the NUL alone") << false << QString(Nul) << QList<int>{3};
    }
    void criteriaWithNul()
    {
        QFETCH(bool, search);
        QFETCH(QString, value);
        QFETCH(QList<int>, articles);
        QueryCriteria c;
        c.search = search;
        c.keyword = !search;
        // Both fields get the value; only the flags decide which criterion applies.
        c.searchText = c.keywordText = value;
        try {
            QCOMPARE(articlesOf(buildQueryStatement(c).lines), articles);
            QCOMPARE(articlesOf(c), articles);
        } catch (const Error& e) {
            // Reports the engine's message as the failure instead of letting the exception leave
            // the test.
            QFAIL(qPrintable(e.text()));
        }
    }

    void nulInAStatementsOwnValues()
    {
        // One value stands in double quotes and one in single quotes, so both ways of quoting must
        // carry a NUL. The first matches article 1, the second article 3.
        const QStringList statement{QString::fromUtf8("SELECT * FROM KEYWORD WHERE KEYWORD.\"Keyword\" = \"a")
                                        + Nul + QString::fromUtf8("b\" OR Keyword = '") + Nul + QString::fromUtf8("'")};
        // The parentheses keep the comma in the list from splitting the macro's arguments.
        QCOMPARE(articlesOf(statement), (QList<int>{1, 3}));
        // What follows a NUL stays inside the value: it can never end the statement.
        QVERIFY(!translateStatement(statement).contains(Nul));
    }
};

QTEST_MAIN(TestStringValues)
#include "test_string_values.moc"
