#pragma once
#include "fulltext/MatchPages.h"

#include <QList>
#include <QStringList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace vantry {

// The kind of Error a search text raises that Find cannot take (too long, not parsed).
inline const QString kSearchError = QStringLiteral("SearchError");

struct TextMatch {
    qint32 articleId = 0;
    QString title;
    QString type;
    qint32 issue = 0;
    QString snippet; // HTML: the text escaped, the matched words in <b>; empty when not asked for
    PageHits pages;  // with the snippet
    QString markedTitle; // with the snippet: the title as HTML, its matched words in <b>
    QStringList shared; // of a search for similar articles: the words it shares with the article, with the snippet
};

struct FirstMatches {
    int count = 0;      // matching articles; Xapian's estimate unless `exact`
    bool exact = false;
    QList<TextMatch> first; // the best of them, best first
};

// Raised by a search whose stop condition came true: nobody waits for its answer.
class SearchStopped : public std::exception {
public:
    const char* what() const noexcept override { return "search stopped"; }
};

// The text index of one collection, searched for one text after another
// through Xapian's query parser: words (all of them required, stemmed for
// English), "phrases", prefix*, AND, OR, NOT, -word, title:, author:,
// keyword:; a last word not followed by a blank also finds the words it
// begins. No text costs more than the bounds below. Every method raises
// Error in the reader's words (a text it cannot parse, a damaged index),
// or SearchStopped.
class TextSearch {
public:
    static constexpr int MaxWords = 3000;
    static constexpr int MaxCharacters = 30000;
    static constexpr int MaxSeconds = 10;
    // What a prefix or the last word stands for: its most frequent words.
    static constexpr int MaxPrefixWords = 1000;

    // Opens the text index of the collection in `dir` read-only.
    explicit TextSearch(const QString& dir);
    ~TextSearch();
    TextSearch(const TextSearch&) = delete;
    TextSearch& operator=(const TextSearch&) = delete;

    // Checked often in every stage: true stops the search with SearchStopped.
    void stopWhen(std::function<bool()> stop);

    // Makes `userText` the search; false when it holds nothing to look for.
    bool setText(const QString& userText);
    // The count and the best `limit` matches, the first `withSnippets` with snippets.
    FirstMatches firstMatches(int limit, int withSnippets);
    // Every match, best first (ties by article id): the one order Find shows.
    std::vector<qint32> rankedIds();
    // The matches `ids` of the search, in that order; snippets when asked.
    QList<TextMatch> matches(const QList<qint32>& ids, bool snippets);

private:
    struct State; // Xapian's, kept out of the headers Qt code reads
    std::unique_ptr<State> d_;
};

// The same as one line of the search's text, for the collection tool.
QString snippetPlain(const QString& snippetHtml);

// A snippet made from `folded` (foldedAccents of `original`) given the
// characters of `original` back, so that it shows the article's own accents.
QString snippetWithAccents(const QString& snippetHtml, const QString& original, const QString& folded);

} // namespace vantry
