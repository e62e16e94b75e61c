/*
 * Checks the SQL built from a QueryCriteria at three depths: the exact lines from
 * buildQueryStatement, the text translateStatement makes of them, and the article ids found when
 * they run against a fixture collection. The criteria come from make, whose letters tick author
 * (A), type (T), issue (I), keyword (K) and search (S); a test then overwrites the values it cares
 * about. The last tests go through runQueryCommand, which prints the same statement followed by
 * the matches.
 */
#include "FixtureCollection.h"
#include "QueryFixture.h"
#include "collection/QueryCommand.h"
#include "core/QueryStatement.h"
#include "data/AuthorDirectory.h"
#include "data/Dialect.h"
#include "data/Query.h"
#include "platform/Error.h"

#include <QTest>

#include <algorithm>

using namespace vantry;
using vantry::testing::FixtureArticle;
using vantry::testing::FixtureAuthor;
using vantry::testing::FixtureCollection;
using vantry::testing::FixtureKeyword;
using namespace vantry::testing::queryfixture;

// Lets QTest::addColumn and QFETCH carry a QueryCriteria, which they store by meta type.
Q_DECLARE_METATYPE(vantry::QueryCriteria)

namespace {

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// The closing line of every expected statement, whatever the criteria.
const QString Order = text("ORDER BY ARTICLE.\"Issue #\", ARTICLE.\"Page Number\"");

} // namespace

class TestQueryStatement : public QObject {
    Q_OBJECT
private slots:
    void statement_data();
    void statement();
    void quoteInValuesIsDoubled();
    void valuesStayInsideTheirString_data();
    void valuesStayInsideTheirString();
    void authorIdAsChosen();
    void issueTextThatIsNoNumber();

    void searchRunsAndFindsContainingKeywords_data();
    void searchRunsAndFindsContainingKeywords();
    void keywordFindsEverySpellingLiterally_data();
    void keywordFindsEverySpellingLiterally();
    void resultsMatchCriteria_data();
    void resultsMatchCriteria();
    void commandPrintsStatementAndMatches();
    void commandRejectsBadArguments_data();
    void commandRejectsBadArguments();
};

// The expected values 17, "Tip", 12, "Grid" and "GRID" are the ones make fills in, so a change to
// its defaults has to be repeated here.
void TestQueryStatement::statement_data()
{
    QTest::addColumn<QueryCriteria>("criteria");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("flag");

    const QString whereAuthor1 = text(" (ARTICLE.\"Author 1\" = 17)");
    const QString whereAuthor2 = text(" (ARTICLE.\"Author 2\" = 17)");
    const QString whereAuthor3 = text(" (ARTICLE.\"Author 3\" = 17)");
    const QString join = text(" (ARTICLE.\"Article ID\" = KEYWORD.\"Article ID\")");
    const QString like = text(" (KEYWORD.\"Keyword\" LIKE \"%GRID%\")");
    const QString equal = text(" (KEYWORD.\"Keyword\" LIKE \"Grid\")");
    const QString type = text(" (ARTICLE.\"Article Type\" = \"Tip\")");
    const QString issue = text(" (ARTICLE.\"Issue #\" = 12)");
    const QString AND = QStringLiteral("  AND");
    // An author may stand in any of three columns, so there is one OR group for each. The other
    // conditions are repeated inside every group; placed after the last one only, they would bind
    // to Author 3 alone. For A and T the first group reads: Author 1 = 17, AND, type = "Tip".
    auto authorGroups = [&](const QStringList& extra) {
        QStringList l;
        l << QStringLiteral("WHERE (") << whereAuthor1 << extra << QStringLiteral(") OR (") << whereAuthor2 << extra
          << QStringLiteral(") OR (") << whereAuthor3 << extra << QStringLiteral(")");
        return l;
    };
    // The trailing space after the star is part of the line, and lines are compared exactly.
    const QStringList plainHead{QStringLiteral("SELECT * "), QStringLiteral("FROM ARTICLE")};
    // Joining KEYWORD yields an article once per matching keyword row, so DISTINCT is needed to
    // list it once.
    const QStringList joinHead{QStringLiteral("SELECT DISTINCT ARTICLE.* "), QStringLiteral("FROM ARTICLE, KEYWORD")};

    QTest::newRow("T only") << make("T")
                            << QStringList{QStringLiteral("SELECT * "), QStringLiteral("FROM ARTICLE"),
                                           text("WHERE (ARTICLE.\"Article Type\" = \"Tip\")"), QString(),
                                           Order}
                            << true;
    QTest::newRow("S and I") << make("SI")
                             << QStringList{QStringLiteral("SELECT DISTINCT ARTICLE.* "),
                                            QStringLiteral("FROM ARTICLE, KEYWORD"),
                                            text("WHERE (ARTICLE.\"Article ID\" = KEYWORD.\"Article ID\")"),
                                            QStringLiteral("  AND"),
                                            text(" (KEYWORD.\"Keyword\" LIKE \"%GRID%\")"),
                                            text("  AND (ARTICLE.\"Issue #\" = 12)"), QString(), Order}
                             << true;
    // A statement with author groups goes straight from the closing bracket to the order line. The
    // other shapes have an empty line there.
    QTest::newRow("A only") << make("A")
                            << QStringList{QStringLiteral("SELECT * "), QStringLiteral("FROM ARTICLE"),
                                           QStringLiteral("WHERE ("), text(" (ARTICLE.\"Author 1\" = 17)"),
                                           QStringLiteral(") OR ("), text(" (ARTICLE.\"Author 2\" = 17)"),
                                           QStringLiteral(") OR ("), text(" (ARTICLE.\"Author 3\" = 17)"),
                                           QStringLiteral(")"), Order}
                            << true;
    // With nothing ticked there is no WHERE, the empty line stays, and the flag is false: this
    // statement lists every article.
    QTest::newRow("nothing") << make("")
                             << QStringList{QStringLiteral("SELECT * "), QStringLiteral("FROM ARTICLE"), QString(),
                                            Order}
                             << false;

    QTest::newRow("A T") << make("AT") << plainHead + authorGroups({AND, type}) + QStringList{Order} << true;
    QTest::newRow("A I") << make("AI") << plainHead + authorGroups({AND, issue}) + QStringList{Order} << true;
    QTest::newRow("A T I") << make("ATI") << plainHead + authorGroups({AND, type, AND, issue}) + QStringList{Order}
                           << true;
    QTest::newRow("A S") << make("AS") << joinHead + authorGroups({AND, join, AND, like}) + QStringList{Order}
                         << true;
    QTest::newRow("A K") << make("AK") << joinHead + authorGroups({AND, join, AND, equal}) + QStringList{Order}
                         << true;
    // The same lines as for A and S: once a search is ticked, the picked keyword is left out.
    QTest::newRow("A K S") << make("AKS") << joinHead + authorGroups({AND, join, AND, like}) + QStringList{Order}
                           << true;
    // A keyword alone splits the join condition over two lines, with a space at the end of the
    // second. A search keeps it on one line, so the two shapes cannot share an expected list.
    QTest::newRow("K only") << make("K")
                            << joinHead
            + QStringList{text("WHERE (ARTICLE.\"Article ID\" ="),
                          text("       KEYWORD.\"Article ID\") "),
                          text("  AND (KEYWORD.\"Keyword\" LIKE \"Grid\")"), QString(), Order}
                            << true;
    QTest::newRow("K and S: search only") << make("KS")
                                          << joinHead
            + QStringList{text("WHERE (ARTICLE.\"Article ID\" = KEYWORD.\"Article ID\")"), AND, like,
                          QString(), Order}
                                          << true;
    QTest::newRow("I only") << make("I")
                            << plainHead + QStringList{text("WHERE (ARTICLE.\"Issue #\" = 12)"), QString(),
                                                       Order}
                            << true;
    QTest::newRow("T I") << make("TI")
                         << plainHead
            + QStringList{text("WHERE (ARTICLE.\"Article Type\" = \"Tip\")"),
                          text("  AND (ARTICLE.\"Issue #\" = 12)"), QString(), Order}
                         << true;
    // Type and issue follow the keyword as lines of their own, each opening with its AND, whereas
    // author groups put AND on a separate line.
    QTest::newRow("K T I") << make("KTI")
                           << joinHead
            + QStringList{text("WHERE (ARTICLE.\"Article ID\" ="),
                          text("       KEYWORD.\"Article ID\") "),
                          text("  AND (KEYWORD.\"Keyword\" LIKE \"Grid\")"),
                          text("  AND (ARTICLE.\"Article Type\" = \"Tip\")"),
                          text("  AND (ARTICLE.\"Issue #\" = 12)"), QString(), Order}
                           << true;
    // A ticked search with no text still joins KEYWORD and still counts as narrowing. Its pattern
    // "%%" matches any keyword, so articles without a keyword row drop out.
    QueryCriteria emptySearch = make("S");
    emptySearch.searchText.clear();
    QTest::newRow("S with an empty text")
        << emptySearch
        << joinHead
            + QStringList{text("WHERE (ARTICLE.\"Article ID\" = KEYWORD.\"Article ID\")"), AND,
                          text(" (KEYWORD.\"Keyword\" LIKE \"%%\")"), QString(), Order}
        << true;
}

// The whole list is compared, so a missing empty line or a lost space fails as surely as a wrong
// condition.
void TestQueryStatement::statement()
{
    QFETCH(QueryCriteria, criteria);
    QFETCH(QStringList, lines);
    QFETCH(bool, flag);
    const BuiltStatement built = buildQueryStatement(criteria);
    QCOMPARE(built.lines, lines);
    QCOMPARE(built.narrows, flag);
}

// Values stand between double quotes, so a double quote inside one is written twice. The three
// parts cover the search, the keyword alone and the keyword within author groups, which are built
// as different lines.
void TestQueryStatement::quoteInValuesIsDoubled()
{
    QueryCriteria c = make("S");
    c.searchText = text("SAY \"HI\"");
    QVERIFY(buildQueryStatement(c).lines.contains(text(" (KEYWORD.\"Keyword\" LIKE \"%SAY \"\"HI\"\"%\")")));
    c = make("K");
    c.keywordText = text("Say \"Hi\"");
    QVERIFY(buildQueryStatement(c).lines.contains(text("  AND (KEYWORD.\"Keyword\" LIKE \"Say \"\"Hi\"\"\")")));
    c = make("AK");
    c.keywordText = text("\"");
    // A lone quote becomes four: the outer pair and the doubled one between them.
    QVERIFY(buildQueryStatement(c).lines.contains(text(" (KEYWORD.\"Keyword\" LIKE \"\"\"\")")));
}

// Each value holds characters that could end a string, start a comment or act as a wildcard, in
// the double-quoted form or in the single-quoted form after translation.
void TestQueryStatement::valuesStayInsideTheirString_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("double quote") << text("A\") OR (1=1)--");
    QTest::newRow("lone double quote") << text("\"");
    QTest::newRow("single quote") << QStringLiteral("A' OR '1'='1");
    QTest::newRow("backslash") << text("A\\\" OR 1=1 --");
    QTest::newRow("newline") << QStringLiteral("A\n\") OR (1=1");
    QTest::newRow("carriage return") << QStringLiteral("A\r\n\"; DROP TABLE KEYWORD; --");
    QTest::newRow("percent and underscore") << QStringLiteral("50%_OFF");
    QTest::newRow("field prefix inside") << text("KEYWORD.\"Keyword\"");
}

// After translation each value is exactly one SQL string literal holding the value.
void TestQueryStatement::valuesStayInsideTheirString()
{
    QFETCH(QString, value);
    QueryCriteria c = make("S");
    c.searchText = value;
    // The search text keeps its own wildcards; only single quotes are doubled. For O'B the literal
    // would be '%O''B%'.
    QString literal = QLatin1Char('%') + value + QLatin1Char('%');
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    QString expected = QStringLiteral("SELECT DISTINCT ARTICLE.* \nFROM ARTICLE, KEYWORD\n"
                                      "WHERE (ARTICLE.\"Article ID\" = KEYWORD.\"Article ID\")\n  AND\n"
                                      " (KEYWORD.\"Keyword\" LIKE '")
        + literal + QStringLiteral("')\n\n") + Order;
    // Translation joins the lines with newlines, so the empty line shows up as two newlines before
    // the order line. Double quotes around field names stay, those around values become single
    // ones.
    QCOMPARE(translateStatement(buildQueryStatement(c).lines), expected);

    // A picked keyword is matched literally: its wildcard and escape signs are escaped.
    c = make("K");
    c.keywordText = value;
    literal = value;
    // Backslashes go first; done later, the ones just put before % and _ would be doubled as well.
    // 50%_OFF becomes 50\%\_OFF.
    literal.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    // Compared before single quotes are doubled, since that doubling alone calls for no ESCAPE
    // clause. 50%_OFF gets the clause, A' OR '1'='1 does not.
    const QString escape = literal == value ? QString() : QStringLiteral(" ESCAPE '\\'");
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    expected = QStringLiteral("SELECT DISTINCT ARTICLE.* \nFROM ARTICLE, KEYWORD\nWHERE (ARTICLE.\"Article ID\" =\n"
                              "       KEYWORD.\"Article ID\") \n  AND (KEYWORD.\"Keyword\" LIKE '")
        + literal + QLatin1Char('\'') + escape + QStringLiteral(")\n\n") + Order;
    QCOMPARE(translateStatement(buildQueryStatement(c).lines), expected);
}

void TestQueryStatement::authorIdAsChosen()
{
    QueryCriteria c = make("A");
    c.authorId = 1234567890;
    QCOMPARE(buildQueryStatement(c).lines.at(3), text(" (ARTICLE.\"Author 1\" = 1234567890)"));
}

// The issue is typed text but goes into the statement without quotes, so only a whole number may
// pass. "+7" keeps its sign as typed, and anything else turns into 0.
void TestQueryStatement::issueTextThatIsNoNumber()
{
    QueryCriteria c = make("I");
    c.issueText = QStringLiteral("+7");
    QCOMPARE(buildQueryStatement(c).lines.at(2), text("WHERE (ARTICLE.\"Issue #\" = +7)"));
    c.issueText = QStringLiteral("1) OR (1=1");
    QCOMPARE(buildQueryStatement(c).lines.at(2), text("WHERE (ARTICLE.\"Issue #\" = 0)"));
    // A minus sign is accepted. A trailing point, an empty text and a number too large for 32 bits
    // all give 0.
    QCOMPARE(wholeNumberOf(QStringLiteral("-5")), -5);
    QCOMPARE(wholeNumberOf(QStringLiteral("5.")), 0);
    QCOMPARE(wholeNumberOf(QStringLiteral("")), 0);
    QCOMPARE(wholeNumberOf(QStringLiteral("99999999999")), 0);
}

// The rows mix plain words with quotes, wildcards, a line break and a text of 300 characters. Each
// must run without an SQL error, including those that find nothing.
void TestQueryStatement::searchRunsAndFindsContainingKeywords_data()
{
    QTest::addColumn<QString>("search");
    QTest::newRow("plain") << QStringLiteral("GRID");
    QTest::newRow("double quote") << text("\"");
    QTest::newRow("quoted word") << text("\"HI\"");
    QTest::newRow("percent") << QStringLiteral("%");
    QTest::newRow("percent after digits") << QStringLiteral("100%");
    QTest::newRow("underscore") << QStringLiteral("R_S");
    QTest::newRow("backslash") << QStringLiteral("\\");
    QTest::newRow("newline") << QStringLiteral("TWO\nLINES");
    QTest::newRow("single quote") << QStringLiteral("O'B");
    QTest::newRow("long text") << LongKeyword.toUpper();
    QTest::newRow("longer than any keyword") << QString(300, QLatin1Char('X'));
    QTest::newRow("nothing matches") << QStringLiteral("QQQ");
    QTest::newRow("empty") << QString();
}

void TestQueryStatement::searchRunsAndFindsContainingKeywords()
{
    QFETCH(QString, search);
    Fixture fixture;
    QueryCriteria c = make("S");
    c.searchText = search;
    // The author passed to expectedIds is 0 because these criteria tick no author.
    QCOMPARE(runIds(fixture.collection.path(), buildQueryStatement(c).lines), expectedIds(c, 0));
}

void TestQueryStatement::keywordFindsEverySpellingLiterally_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("as listed") << QStringLiteral("Grid") << QList<int>{1, 2, 4};
    // The ids are the same as for "Grid": a picked keyword is matched without regard to case.
    QTest::newRow("another spelling") << QStringLiteral("grid") << QList<int>{1, 2, 4};
    // Unescaped, these would also match "100 Pure" and "UnderXscore" of article 5.
    QTest::newRow("percent sign") << QStringLiteral("100% Pure") << QList<int>{2};
    QTest::newRow("underscore") << QStringLiteral("Under_score") << QList<int>{3};
    QTest::newRow("backslash") << QStringLiteral("C:\\Path") << QList<int>{3};
    QTest::newRow("double quotes") << QStringLiteral("Say \"Hi\"") << QList<int>{1};
    QTest::newRow("single quote") << QStringLiteral("O'Brien") << QList<int>{4};
}

void TestQueryStatement::keywordFindsEverySpellingLiterally()
{
    QFETCH(QString, keyword);
    QFETCH(QList<int>, ids);
    Fixture fixture;
    // Both shapes are run because the keyword condition stands once in the first and three times
    // in the second.
    for (const char* ticks : {"K", "AK"}) {
        QueryCriteria c = make(QString::fromLatin1(ticks));
        c.keywordText = keyword;
        QList<int> want = ids;
        if (c.author) {
            c.authorId = 2; // articles 2, 4 and 6
            // Keeps only the articles of author 2: "Grid" goes from 1, 2, 4 to 2, 4, and
            // "Under_score" from 3 to an empty list, which must then also be the result.
            want.removeIf([](int id) { return id != 2 && id != 4 && id != 6; });
        }
        QCOMPARE(runIds(fixture.collection.path(), buildQueryStatement(c).lines), want);
    }
}

// A 0 or an empty text marks a criterion that is not ticked. "Zeta" beside a ticked search is
// deliberate: if the keyword were not left out, it would change the result.
void TestQueryStatement::resultsMatchCriteria_data()
{
    QTest::addColumn<QString>("ticks");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("issue");
    QTest::addColumn<int>("author");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("search");
    QTest::newRow("nothing: every article") << "" << "" << 0 << 0 << "" << "";
    QTest::newRow("type Tip") << "T" << "Tip" << 0 << 0 << "" << "";
    QTest::newRow("issue 13") << "I" << "" << 13 << 0 << "" << "";
    QTest::newRow("type and issue") << "TI" << "Tip" << 14 << 0 << "" << "";
    QTest::newRow("author in any place") << "A" << "" << 0 << 1 << "" << "";
    QTest::newRow("author and type") << "AT" << "Tip" << 0 << 2 << "" << "";
    QTest::newRow("author and issue") << "AI" << "" << 13 << 1 << "" << "";
    QTest::newRow("keyword exact") << "K" << "" << 0 << 0 << "Grid" << "";
    QTest::newRow("search: once per keyword row") << "S" << "" << 0 << 0 << "" << "GRID";
    QTest::newRow("search wins over keyword") << "KS" << "" << 0 << 0 << "Zeta" << "GRID";
    QTest::newRow("author and keyword") << "AK" << "" << 0 << 1 << "Grid" << "";
    QTest::newRow("author and search") << "AS" << "" << 0 << 2 << "" << "GRID";
    QTest::newRow("search and issue") << "SI" << "" << 12 << 0 << "" << "GRID";
    QTest::newRow("keyword, type and issue") << "KTI" << "Tip" << 12 << 0 << "Grid" << "";
    QTest::newRow("everything") << "ATIKS" << "Tip" << 12 << 1 << "Zeta" << "GRID";
}

void TestQueryStatement::resultsMatchCriteria()
{
    QFETCH(QString, ticks);
    QFETCH(QString, type);
    QFETCH(int, issue);
    QFETCH(int, author);
    QFETCH(QString, keyword);
    QFETCH(QString, search);
    Fixture fixture;
    // Only the ticks of make survive; every value is replaced below, those of unticked criteria
    // too, so a value used without its tick would show up in the ids.
    QueryCriteria c = make(ticks);
    c.typeText = type;
    c.issueText = QString::number(issue);
    c.authorId = author;
    c.keywordText = keyword;
    c.searchText = search;
    // The author is passed apart from the criteria, with 0 for none.
    const QList<int> expected = expectedIds(c, author);
    QCOMPARE(runIds(fixture.collection.path(), buildQueryStatement(c).lines), expected);
}

// Runs the command in-process with string streams, so both its output and its return code can be
// checked.
void TestQueryStatement::commandPrintsStatementAndMatches()
{
    Fixture fixture;
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    const int rc = runQueryCommand({fixture.collection.path(), QStringLiteral("--search"), QStringLiteral("grid"),
                                    QStringLiteral("--issue"), QStringLiteral("12")},
                                   out, err);
    // QTextStream buffers its writes, so the strings are complete only after a flush.
    out.flush();
    err.flush();
    QCOMPARE(rc, 0);
    QCOMPARE(errText, QString());
    // The command was given "grid" while these criteria search for "GRID": the statements agree
    // only because the command puts the search text in upper case.
    QueryCriteria c = make("SI");
    const QStringList statement = buildQueryStatement(c).lines;
    const QStringList lines = outText.split(QLatin1Char('\n'));
    QCOMPARE(lines.mid(0, statement.size()), statement);
    // The column heads follow the statement directly, so its length gives the index of every later
    // line.
    QCOMPARE(lines.at(statement.size()), QStringLiteral("Article ID\tIssue #\tPage Number\tArticle Type\tTitle"));
    // Article 1 has Grid; article 2 has "grid lines" and Grid: listed once, counted once.
    QCOMPARE(lines.mid(statement.size() + 1, 3),
             (QStringList{QStringLiteral("1\t12\t10\tArticle\tTitle 1"), QStringLiteral("2\t12\t40\tTip\tTitle 2"),
                          QStringLiteral("2 articles")}));

    // The stream goes on writing to this string. It was flushed above, so nothing of the first run
    // can turn up in the second.
    outText.clear();
    QCOMPARE(runQueryCommand({fixture.collection.path(), QStringLiteral("--author-id"), QStringLiteral("3")}, out, err), 0);
    out.flush();
    // Passing the output as the message shows the whole text when a check fails.
    QVERIFY2(outText.contains(text(" (ARTICLE.\"Author 1\" = 3)")), qPrintable(outText));
    QVERIFY2(outText.endsWith(QStringLiteral("2 articles\n")), qPrintable(outText));
}

// Code 2 stands for bad arguments, 1 for a collection that cannot be opened. The DIR rows expect
// 2, so the arguments have to be judged before the directory is touched.
void TestQueryStatement::commandRejectsBadArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("rc");
    QTest::newRow("no directory") << QStringList{} << 2;
    QTest::newRow("issue not a number") << QStringList{QStringLiteral("DIR"), QStringLiteral("--issue"), QStringLiteral("1) OR (1=1")} << 2;
    // Issue 0 is a number but lies outside the accepted range, so the command refuses it where the
    // statement builder would take it.
    QTest::newRow("issue out of range") << QStringList{QStringLiteral("DIR"), QStringLiteral("--issue"), QStringLiteral("0")} << 2;
    QTest::newRow("author id not a number") << QStringList{QStringLiteral("DIR"), QStringLiteral("--author-id"), QStringLiteral("x")} << 2;
    QTest::newRow("unknown option") << QStringList{QStringLiteral("DIR"), QStringLiteral("--title"), QStringLiteral("x")} << 2;
    QTest::newRow("missing collection") << QStringList{QStringLiteral("/nonexistent-vantry-dir")} << 1;
}

void TestQueryStatement::commandRejectsBadArguments()
{
    QFETCH(QStringList, args);
    QFETCH(int, rc);
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    QCOMPARE(runQueryCommand(args, out, err), rc);
    err.flush();
    // A return code alone is not enough: each refusal must also write a reason to the error
    // stream.
    QVERIFY(!errText.isEmpty());
}

// No widgets are used, so the tests run without a display.
QTEST_GUILESS_MAIN(TestQueryStatement)
#include "test_query_statement.moc"
