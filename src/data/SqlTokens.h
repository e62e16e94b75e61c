#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace vantry::sql {

enum class TokenKind {
    Word,         // letters, digits, '_' and '$'
    Space,        // a run of white space
    DoubleQuoted, // "..."
    SingleQuoted, // '...'
    Backquoted,   // `...`
    Bracketed,    // [...]
    LineComment,  // -- to the end of the line, the line end not included
    BlockComment, // /* ... */
    Symbol,       // any other single character
};

struct Token {
    TokenKind kind;
    qsizetype start;
    qsizetype length;
    bool terminated = true; // false for a quoted run or block comment that reaches the end of the text
};

// Splits SQL text into tokens that cover it without gaps or overlaps. In a
// quoted run a doubled closing quote stands for one (not between brackets).
QList<Token> tokenize(QStringView text);

inline QStringView tokenText(QStringView text, const Token& token) { return text.mid(token.start, token.length); }
inline bool isQuoted(const Token& token)
{
    return token.kind == TokenKind::DoubleQuoted || token.kind == TokenKind::SingleQuoted
        || token.kind == TokenKind::Backquoted || token.kind == TokenKind::Bracketed;
}
// What a quoted token stands for: its text without the quotes, a doubled quote read as one.
QString unquoted(QStringView text, const Token& token);

} // namespace vantry::sql
