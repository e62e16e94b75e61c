#include "data/Dialect.h"

#include <QList>
#include <QSet>

namespace vantry {
namespace {

enum class TokenKind { Word, FieldName, StringValue, SqlString, Other };

struct Token {
    TokenKind kind;
    QString text;   // raw text for Word/Other/SqlString; the value for FieldName/StringValue
};

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// Reads a quoted run starting at text[i] == quote; a doubled quote stands for one.
QString readQuoted(const QString& text, int& i, QChar quote)
{
    QString value;
    ++i;
    while (i < text.size()) {
        if (text[i] == quote) {
            if (i + 1 < text.size() && text[i + 1] == quote) {
                value += quote;
                i += 2;
                continue;
            }
            ++i;
            return value;
        }
        value += text[i++];
    }
    return value; // unterminated: the rest of the text is the value
}

QList<Token> tokenize(const QString& text)
{
    QList<Token> tokens;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == QLatin1Char('"')) {
            // A field name when it follows "name." directly.
            bool afterPrefix = !tokens.isEmpty() && tokens.last().kind == TokenKind::Other
                && tokens.last().text == QLatin1String(".") && tokens.size() >= 2
                && (tokens[tokens.size() - 2].kind == TokenKind::Word
                    || tokens[tokens.size() - 2].kind == TokenKind::FieldName);
            QString value = readQuoted(text, i, QLatin1Char('"'));
            tokens.append({afterPrefix ? TokenKind::FieldName : TokenKind::StringValue, value});
        } else if (c == QLatin1Char('\'')) {
            QString value = readQuoted(text, i, QLatin1Char('\''));
            tokens.append({TokenKind::SqlString, value});
        } else if (isWordChar(c)) {
            int start = i;
            while (i < text.size() && isWordChar(text[i]))
                ++i;
            tokens.append({TokenKind::Word, text.mid(start, i - start)});
        } else if (c.isSpace()) {
            int start = i;
            while (i < text.size() && text[i].isSpace())
                ++i;
            tokens.append({TokenKind::Other, text.mid(start, i - start)});
        } else {
            tokens.append({TokenKind::Other, QString(c)});
            ++i;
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
