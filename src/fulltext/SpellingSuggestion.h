#pragma once
#include <QString>

#include <memory>

namespace vantry {

// "Did you mean …?" for a search that finds nothing or little: the index's
// spelling data (the words of the articles' text and how often they occur,
// written by vantry-collection text) gives the nearest frequent word for each
// word of the search the index does not hold, or holds far more rarely.
class SpellingSuggestion {
public:
    // A search with fewer matches than this is offered a suggestion.
    static constexpr int FewMatches = 5;

    // Opens the text index of the collection in `dir` read-only; raises Error.
    explicit SpellingSuggestion(const QString& dir);
    ~SpellingSuggestion();
    SpellingSuggestion(const SpellingSuggestion&) = delete;
    SpellingSuggestion& operator=(const SpellingSuggestion&) = delete;

    // `userText` with its misspelt words put right, operators, quotes, field
    // names and blanks kept; empty when no word is put right.
    QString suggestion(const QString& userText) const;

private:
    struct State;
    std::unique_ptr<State> d_;
};

} // namespace vantry
