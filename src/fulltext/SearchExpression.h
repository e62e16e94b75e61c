#pragma once
#include <QString>
#include <QStringList>

namespace vantry {

// The reader's search text as an FTS5 MATCH expression in which nothing the
// reader types is syntax: each word and each "quoted phrase" becomes an FTS5
// string (all of them required), and a trailing * makes the last word of a term
// a prefix. Terms without a letter or digit are left out; the empty text means
// there is nothing to search for.
QString searchExpression(const QString& userText);

// The same expression's terms, each one FTS5 phrase, in order; joined by blanks
// they are the expression.
QStringList searchTerms(const QString& userText);

// An FTS5 string: in double quotes, an inner double quote doubled.
QString ftsString(const QString& text);

} // namespace vantry
