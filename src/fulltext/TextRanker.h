#pragma once
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

namespace vantry {

class Connection;
class SegmentIndex;
class SegmentSource;
struct DocumentLengths;

// One match of a search: the engine's rank value (BM25, negated: smaller is
// better) and the article id.
struct RankedText {
    double rank = 0;
    qint64 id = 0;
};

// The matches of a search over TEXT.DB in the order the engine's own
// "ORDER BY rank, rowid" gives, with the same BM25 values, but without its rank
// function, which looks up each match's document size and merges every
// instance, and scans each phrase over the whole table again for its weight.
// Here one pass per stretch of rows gathers each match's instances per phrase
// and the phrases' row counts, stretches run on connections of their own in
// parallel, documents' lengths are read once per ranker, and only the page
// asked for is sorted. The last search is kept for its further pages.
// Documents of articles ARTICLE no longer lists (an index older than the
// tables) weigh in the phrases' weights as in the engine's but are no matches,
// so that the count and the pages agree with the articles a reader can reach.
class TextRanker {
public:
    // `connection` reads the first stretch and must outlive the ranker.
    // `stretches` 0: stretches of some thousands of rows at least, a few for
    // each of as many workers as the machine has cores for, up to 12;
    // otherwise that many stretches, at most one a row, each a worker.
    explicit TextRanker(Connection& connection, int stretches = 0);
    ~TextRanker();
    TextRanker(const TextRanker&) = delete;
    TextRanker& operator=(const TextRanker&) = delete;

    Connection& connection() const { return connection_; }

    // The other connections' statements stop once `stop` says so, as the
    // first connection's own stop does.
    void stopWhen(std::function<bool()> stop);

    // Runs task(i, connection) for every i below `tasks` on the ranker's
    // workers, each on a connection of its own (the ranker's first one when
    // no search has opened them yet). Raises the first failure of a task.
    void runOnWorkers(size_t tasks, const std::function<void(size_t, Connection&)>& task);

    // Searches take the reader's text (see searchExpression). Raise Error.
    int count(const QString& userText);
    std::vector<RankedText> page(const QString& userText, int offset, int limit);

    // Whether searches read the index's segment directly: known once one has
    // run, false from the first page out of shape on.
    bool readsDirectly() const { return segment_ != nullptr; }

private:
    struct Ranking;
    Ranking& ranking(const QString& userText);
    void rankByEngine(Ranking& ranking, const QString& expression);
    void prepareStretches();
    void readWithEngine();

    Connection& connection_;
    int wantedStretches_;
    bool chosenStretches_;
    int workers_ = 1; // threads, each on a connection of its own, the first connection_
    std::function<bool()> stop_;
    std::vector<std::unique_ptr<Connection>> others_;
    std::unique_ptr<SegmentIndex> segment_;               // the index read directly, when it can be
    std::vector<std::unique_ptr<SegmentSource>> sources_; // its pages, one source a worker
    std::vector<qint64> bounds_; // first ids of the stretches, then the last id
    std::unique_ptr<DocumentLengths> lengths_;
    std::vector<qint64> unlisted_; // documents ARTICLE no longer lists: never matches
    bool unrankable_ = false; // this index cannot be ranked here: the engine ranks
    std::unique_ptr<Ranking> last_;
};

} // namespace vantry
