#pragma once
#include <QString>
#include <QStringList>

#include <vector>

struct fts5_api;

namespace vantry {

class Connection;

// How one search term (see searchTerms) reaches the engine. A phrase of several
// tokens goes as its tokens, each its own phrase that every match must hold,
// and its instances are counted from their positions here: the engine's own
// matching of a phrase, row by row, costs far more than the words alone.
// Everything else goes as it is.
struct HitTerm {
    QString term;              // the term as searchTerms writes it
    QStringList tokens;        // split: its distinct tokens, each an FTS5 string
    std::vector<int> sequence; // split: the phrase's tokens in order, as indexes into `tokens`

    bool split() const { return !sequence.empty(); }
    int enginePhrases() const { return split() ? int(tokens.size()) : 1; }
};

// The terms as given to the engine: a phrase is split only where the index is
// the one our tool writes, so that its tokenizer is known, and the tokenizer
// splits it into two tokens or more, none at the same place as another.
std::vector<HitTerm> hitTerms(Connection& connection, const QStringList& terms);

// The MATCH expression of `terms`: their phrases, all required.
QString hitExpression(const std::vector<HitTerm>& terms);

// The engine's extension interface on `connection` (the text index attached), or null.
fts5_api* textEngineApi(Connection& connection);

} // namespace vantry
