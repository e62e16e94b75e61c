#pragma once
#include "fulltext/ArticleFacets.h"
#include "fulltext/TextSearch.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace vantry {

class SpellingSuggestion;

using RankedIds = std::shared_ptr<const std::vector<qint32>>;

// What the worker is asked for, for one search text.
struct SearchRequest {
    enum class Kind {
        First, // the count and the first page, its top rows with snippets; then every match ranked
        Rows,  // titles and snippets of `ids`
    };
    Kind kind = Kind::First;
    int generation = 0;
    QString text;
    QList<qint32> ids;
};

struct SearchAnswer {
    enum class Kind { First, Ranked, Rows };
    Kind kind = Kind::First;
    int generation = 0;
    FirstMatches first; // First
    RankedIds ranked;   // Ranked: every match, best first
    QList<TextMatch> rows; // Rows
    QString error;      // in the reader's words; the search is over
    QString suggestion; // First, when it found little: the search with its slips put right ("Did you mean")
    std::shared_ptr<const ArticleFacets> facets; // Ranked: every article's type and year
};

// Runs text searches on a thread of its own, so typing never waits for the
// index. Only the newest search counts: an older one still running stops at
// its next check, an older one still queued is skipped.
class SearchWorker : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const SearchAnswer& answer)>;

    // `done` runs on the thread of `receiver`, never after `receiver` is gone.
    // A first answer carries `firstPage` rows, the first `firstSnippets` with snippets.
    SearchWorker(QString databaseDir, int firstPage, int firstSnippets, QObject* receiver, Done done);
    ~SearchWorker() override;

    // Any thread: makes `generation` the newest, so a search under way stops.
    void supersede(int generation);
    // On the worker's thread (queue it there).
    void run(const SearchRequest& request);

private:
    void answer(const SearchAnswer& answer);
    bool current(int generation) const { return generation == newest_; }

    QString databaseDir_;
    int firstPage_;
    int firstSnippets_;
    QPointer<QObject> receiver_;
    Done done_;
    std::unique_ptr<TextSearch> search_;
    std::unique_ptr<SpellingSuggestion> spelling_;
    std::shared_ptr<const ArticleFacets> facets_;
    QString text_; // what search_ searches for
    std::atomic<int> newest_{0};
    int running_ = 0;
};

} // namespace vantry
