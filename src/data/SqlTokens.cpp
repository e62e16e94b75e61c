/*
 * Cuts SQL text into tokens in one pass from left to right, and recovers the plain value of a
 * quoted one. A token holds only a start and a length, so unquoted must be given the same text the
 * token was cut from. A quote or block comment that never closes raises no error: its token runs
 * to the end of the text and is marked unterminated.
 */
#include "data/SqlTokens.h"

namespace vantry::sql {
namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

QChar closingQuote(QChar open) { return open == u'[' ? QChar(u']') : open; }

// Index just past the quoted run opening at `i`; `terminated` tells whether it closed.
qsizetype quotedEnd(QStringView text, qsizetype i, bool& terminated)
{
    const QChar close = closingQuote(text[i]);
    const bool doubling = text[i] != u'[';
    for (++i; i < text.size(); ++i) {
        if (text[i] != close)
            continue;
        // In 'a''b' the quotes at 2 and 3 are skipped as a pair, the one at 5 closes the run, and
        // 6 is returned.
        if (doubling && i + 1 < text.size() && text[i + 1] == close) {
            ++i; // a doubled quote stands for one
            continue;
        }
        terminated = true;
        return i + 1;
    }
    terminated = false;
    return text.size();
}

} // namespace

QList<Token> tokenize(QStringView text)
{
    QList<Token> tokens;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        const qsizetype start = i;
        TokenKind kind = TokenKind::Symbol;
        bool terminated = true;
        if (c == u'"' || c == u'\'' || c == u'`' || c == u'[') {
            kind = c == u'"' ? TokenKind::DoubleQuoted
                : c == u'\'' ? TokenKind::SingleQuoted
                : c == u'`'  ? TokenKind::Backquoted
                             : TokenKind::Bracketed;
            i = quotedEnd(text, i, terminated);
        } else if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            kind = TokenKind::LineComment;
            while (i < n && text[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            kind = TokenKind::BlockComment;
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            terminated = end >= 0;
            i = terminated ? end + 2 : n;
        } else if (isWordChar(c)) {
            kind = TokenKind::Word;
            while (i < n && isWordChar(text[i]))
                ++i;
        } else if (c.isSpace()) {
            kind = TokenKind::Space;
            while (i < n && text[i].isSpace())
                ++i;
        } else {
            // Each branch moves on by at least one, so the loop ends. A character stored as two
            // UTF-16 units comes out as two symbols.
            ++i;
        }
        tokens.append({kind, start, i - start, terminated});
    }
    return tokens;
}

// Meant for quoted tokens only: the first character is dropped without a check.
QString unquoted(QStringView text, const Token& token)
{
    const QStringView run = tokenText(text, token);
    if (run.isEmpty())
        return {};
    const QChar close = closingQuote(run[0]);
    const bool doubling = run[0] != u'[';
    // An unterminated run has no closing quote to drop, so "ab without its end still gives ab.
    const qsizetype end = token.terminated ? run.size() - 1 : run.size();
    QString value;
    value.reserve(end);
    for (qsizetype i = 1; i < end; ++i) {
        value += run[i];
        if (doubling && run[i] == close)
            ++i; // the second of a doubled quote
    }
    return value;
}

} // namespace vantry::sql
