#include "data/Dialect.h"
#include "data/SqlTokens.h"

#include <QList>
#include <QSet>

namespace vantry {
namespace {

enum class TokenKind { Word, FieldName, StringValue, SqlString, Other };

struct Token {
    TokenKind kind;
    QString text;   // raw text for Word/Other/SqlString; the value for FieldName/StringValue
};

// The statement's tokens as the local dialect reads them. A double-quoted run is
// a field name right after "name.", otherwise a string value.
QList<Token> tokenize(const QString& text)
{
    QList<Token> tokens;
    for (const sql::Token& token : sql::tokenize(text)) {
        switch (token.kind) {
        case sql::TokenKind::DoubleQuoted: {
            const bool afterPrefix = tokens.size() >= 2 && tokens.last().kind == TokenKind::Other
                && tokens.last().text == QLatin1String(".")
                && (tokens[tokens.size() - 2].kind == TokenKind::Word
                    || tokens[tokens.size() - 2].kind == TokenKind::FieldName);
            tokens.append({afterPrefix ? TokenKind::FieldName : TokenKind::StringValue, sql::unquoted(text, token)});
            break;
        }
        case sql::TokenKind::SingleQuoted: tokens.append({TokenKind::SqlString, sql::unquoted(text, token)}); break;
        case sql::TokenKind::Word: tokens.append({TokenKind::Word, sql::tokenText(text, token).toString()}); break;
        default: tokens.append({TokenKind::Other, sql::tokenText(text, token).toString()}); break;
        }
    }
    return tokens;
}

QString quoted(const QString& value, QChar quote)
{
    QString out(quote);
    for (QChar c : value) {
        out += c;
        if (c == quote)
            out += c;
    }
    out += quote;
    return out;
}

// A string value as SQLite reads it. The engine ends a statement at a NUL
// character, so a value holding one is built around char(0) instead.
QString stringValue(const QString& value)
{
    if (!value.contains(QChar(0)))
        return quoted(value, QLatin1Char('\''));
    QStringList parts;
    for (const QString& part : value.split(QChar(0)))
        parts.append(quoted(part, QLatin1Char('\'')));
    return QLatin1Char('(') + parts.join(QLatin1String(" || char(0) || ")) + QLatin1Char(')');
}

bool isSpaceToken(const Token& t) { return t.kind == TokenKind::Other && !t.text.isEmpty() && t.text[0].isSpace(); }

} // namespace

QString translateStatement(const QStringList& lines)
{
    QList<Token> tokens = tokenize(lines.join(QLatin1Char('\n')));

    // Aliases of the select list: AS name.
    QSet<QString> aliases;
    int orderBy = -1;
    for (int i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != TokenKind::Word)
            continue;
        if (tokens[i].text.compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0) {
            int j = i + 1;
            while (j < tokens.size() && isSpaceToken(tokens[j]))
                ++j;
            if (j < tokens.size() && (tokens[j].kind == TokenKind::Word || tokens[j].kind == TokenKind::StringValue))
                aliases.insert(tokens[j].text.toCaseFolded());
        } else if (tokens[i].text.compare(QLatin1String("ORDER"), Qt::CaseInsensitive) == 0) {
            orderBy = i;
        }
    }

    QString out;
    for (int i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        // table."alias" in the ORDER BY part orders by the alias itself.
        if (orderBy >= 0 && i > orderBy && t.kind == TokenKind::Word && i + 2 < tokens.size()
            && tokens[i + 1].kind == TokenKind::Other && tokens[i + 1].text == QLatin1String(".")
            && tokens[i + 2].kind == TokenKind::FieldName && aliases.contains(tokens[i + 2].text.toCaseFolded())) {
            out += quoted(tokens[i + 2].text, QLatin1Char('"'));
            i += 2;
            continue;
        }
        switch (t.kind) {
        case TokenKind::FieldName: out += quoted(t.text, QLatin1Char('"')); break;
        case TokenKind::StringValue: out += stringValue(t.text); break;
        case TokenKind::SqlString: out += stringValue(t.text); break;
        default: out += t.text; break;
        }
    }
    return out;
}

} // namespace vantry
