// The one reader of SQL text: the dialect translation and the row count both use it.
#include "data/Dialect.h"
#include "data/SqlTokens.h"

#include <QTest>

using namespace vantry;

namespace {

// There is no default case, so compilers that check switches over enumerations can point out a
// kind added later. The question mark covers values outside the enumeration.
const char* kindName(sql::TokenKind kind)
{
    switch (kind) {
    case sql::TokenKind::Word: return "word";
    case sql::TokenKind::Space: return "space";
    case sql::TokenKind::DoubleQuoted: return "double";
    case sql::TokenKind::SingleQuoted: return "single";
    case sql::TokenKind::Backquoted: return "back";
    case sql::TokenKind::Bracketed: return "bracket";
    case sql::TokenKind::LineComment: return "line";
    case sql::TokenKind::BlockComment: return "block";
    case sql::TokenKind::Symbol: return "symbol";
    }
    return "?";
}

// "kind:text" per token, "kind~text" for one left open; quoted runs show their value.
QStringList described(const QString& text)
{
    QStringList out;
    qsizetype next = 0;
    for (const sql::Token& token : sql::tokenize(text)) {
        // Each token must begin where the one before ended. Otherwise the whole list is replaced
        // by one message, which makes the comparison fail and shows the position.
        if (token.start != next)
            return {QStringLiteral("gap or overlap at %1").arg(token.start)};
        next = token.start + token.length;
        // Quoted tokens appear without their quotes and with doubled ones reduced; other tokens
        // appear as written.
        const QString shown = sql::isQuoted(token) ? sql::unquoted(text, token) : sql::tokenText(text, token).toString();
        out << QString::fromLatin1(kindName(token.kind)) + (token.terminated ? ':' : '~') + shown;
    }
    // Text left over after the last token adds an entry, so a reader that stops early fails too.
    if (next != text.size())
        out << QStringLiteral("ends at %1").arg(next);
    return out;
}

} // namespace

class SqlTokensTest : public QObject {
    Q_OBJECT
private slots:
    void tokens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tokens");
        QTest::newRow("empty") << "" << QStringList{};
        // Digits and underscores continue a word, and a dollar sign can begin one.
        QTest::newRow("words and symbols")
            << "a.b_1=$x" << QStringList{"word:a", "symbol:.", "word:b_1", "symbol:=", "word:$x"};
        QTest::newRow("space runs") << " \t\nx" << QStringList{"space: \t\n", "word:x"};
        QTest::newRow("doubled quotes")
            << "\"a\"\"b\"'it''s'" << QStringList{"double:a\"b", "single:it's"};
        // A doubled back quote stands for one, but a bracketed name ends at its first closing
        // bracket, so the second is a symbol of its own.
        QTest::newRow("other quotes") << "`a``b`[c]]" << QStringList{"back:a`b", "bracket:c", "symbol:]"};
        QTest::newRow("unterminated") << "\"abc" << QStringList{"double~abc"};
        // The two quotes at the end are a doubled one, not a quote and an end, so the value is ab'
        // and the token is still open.
        QTest::newRow("unterminated after a doubled quote") << "'ab''" << QStringList{"single~ab'"};
        // The comment stops before the line break, which becomes a space token, and the apostrophe
        // in it opens nothing.
        QTest::newRow("line comment") << "x -- it's\ny"
                                      << QStringList{"word:x", "space: ", "line:-- it's", "space:\n", "word:y"};
        // The quote inside the comment is ignored, and the second comment, never closed, runs to
        // the end of the text.
        QTest::newRow("block comment") << "/* \"a */b/*" << QStringList{"block:/* \"a */", "word:b", "block~/*"};
        QTest::newRow("quote inside a comment is no quote")
            << "-- \"\n\"x\"" << QStringList{"line:-- \"", "space:\n", "double:x"};
        QTest::newRow("minus and slash alone") << "a-b/c" << QStringList{"word:a", "symbol:-", "word:b", "symbol:/", "word:c"};
    }
    void tokens()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, tokens);
        QCOMPARE(described(text), tokens);
    }

    void translationLeavesCommentsAlone_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("translated");
        // The same quotes mean two things: after "ARTICLE." they enclose a field name and stay,
        // while after the equals sign they enclose a value, which gets single quotes and has its
        // doubled quote reduced to one.
        QTest::newRow("field name and value")
            << QStringList{"SELECT * FROM ARTICLE WHERE ARTICLE.\"Title\" = \"a\"\"b\""}
            << "SELECT * FROM ARTICLE WHERE ARTICLE.\"Title\" = 'a\"b'";
        // Lines are joined by a line break, which also ends the comment; joined by a blank, WHERE
        // would become part of it.
        QTest::newRow("quote in a line comment")
            << QStringList{"SELECT * FROM ARTICLE -- it's \"all\"", "WHERE 1"}
            << "SELECT * FROM ARTICLE -- it's \"all\"\nWHERE 1";
        // If the quotes in the comment counted, they would pair up with the ones around y.
        QTest::newRow("quote in a block comment")
            << QStringList{"SELECT /* \"x' */ \"y\""} << "SELECT /* \"x' */ 'y'";
        // The missing quote is supplied, so the translated statement is well formed.
        QTest::newRow("unterminated value is closed") << QStringList{"SELECT \"abc"} << "SELECT 'abc'";
    }
    void translationLeavesCommentsAlone()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, translated);
        QCOMPARE(translateStatement(lines), translated);
    }
};

QTEST_GUILESS_MAIN(SqlTokensTest)
#include "test_sql_tokens.moc"
