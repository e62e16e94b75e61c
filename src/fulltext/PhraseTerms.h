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
// matching of a phrase, row by row, costs far more than the words alone. A
// prefix whose terms the index lists goes as those terms, any of them, its
// instances their sum: the engine would gather the prefix's terms again in
// every stretch of rows. Everything else goes as it is.
struct HitTerm {
    QString term;              // the term as searchTerms writes it
    QStringList tokens;        // split or spelt: its phrases for the engine, FTS5 strings (a split one's distinct)
    std::vector<int> sequence; // split: the phrase's tokens in order, as indexes into `tokens`
    bool anyOf = false;        // spelt: a prefix as the terms it stands for

    bool split() const { return !sequence.empty(); }
    int enginePhrases() const { return split() || anyOf ? int(tokens.size()) : 1; }
};

// The terms as given to the engine: only where the index is the one our tool
// writes, so that its tokenizer is known, a phrase the tokenizer splits into
// two tokens or more is split, and a prefix of at most some dozens of terms
// in the index's sound list of its terms is spelt out.
std::vector<HitTerm> hitTerms(Connection& connection, const QStringList& terms);

// The text of a term written as one FTS5 string (see searchTerms), a prefix
// or not, inner quotes undoubled; the null text for any other term.
QString phraseText(const QString& term, bool prefix);

// The MATCH expression of `terms`: their phrases, all required.
QString hitExpression(const std::vector<HitTerm>& terms);

// The engine's extension interface on `connection` (the text index attached), or null.
fts5_api* textEngineApi(Connection& connection);

} // namespace vantry
