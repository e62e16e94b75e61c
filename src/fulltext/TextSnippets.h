#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace vantry {

class Connection;

// Makes vantry_snippet known to `connection`'s full-text engine (once per
// connection). It takes the arguments of the engine's snippet() and one more:
// the group of each of the query's phrases, as numbers separated by blanks.
// It chooses and marks the same window as snippet(), but counts the phrases
// of one group as one phrase: the terms a prefix expands to, searched as
// ("t1" OR "t2" ...), score as the prefix would. Raises Error.
void registerSnippetFunction(Connection& connection);

// A search whose prefixes are spelt out as the index's terms.
struct ExpandedSearch {
    QString expression; // for MATCH
    QString groups;     // for vantry_snippet
};

// `terms` (see searchTerms) with each prefix term replaced by the OR of its
// terms from TEXT.DB's list, or false (`expression` empty) when a prefix
// cannot be spelt out: no sound list, no terms, more than `limit` of them, or
// a prefix of several tokens.
ExpandedSearch expandPrefixes(Connection& connection, const QStringList& terms, int limit);

struct SnippetMarks;

// The snippets of the articles `ids` for the search `terms` (see searchTerms)
// exactly as the engine's snippet() gives them on the index's text column,
// made here from each article's text and the index's own tokenizer: the index
// is not searched, so a prefix costs no more than a word. Articles that do
// not match get none. False when the tokenizer is not the index's own or a
// term holds no token. Raises Error when the text cannot be read.
bool tokenizedSnippets(Connection& connection, const QStringList& terms, const QList<qint32>& ids,
                       const SnippetMarks& marks, QHash<qint32, QString>& snippets);

} // namespace vantry
