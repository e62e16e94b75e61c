#include "fulltext/TextRanker.h"
#include "data/Connection.h"
#include "fulltext/PhraseTerms.h"
#include "fulltext/SegmentHits.h"
#include "fulltext/SegmentPages.h"
#include "fulltext/SearchExpression.h"
#include "fulltext/TextHits.h"
#include "platform/Error.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <optional>
#include <thread>

namespace vantry {
namespace {

const QString Context = QStringLiteral("Text index");
// Where the engine ranks: its matches whose articles ARTICLE still lists.
const char* const ListedMatches =
    "FROM TEXT JOIN ARTICLE ON ARTICLE.\"Article ID\" = TEXT.rowid WHERE TEXT MATCH ?1";
// Fewer rows than this are not worth a statement of their own.
constexpr qint64 RowsPerStretch = 2000;
constexpr int MostWorkers = 12;
// Workers take stretches as they finish the last: more stretches than workers,
// so that a worker the machine holds back delays only a small one.
constexpr int StretchesPerWorker = 4;

bool ranksBefore(const RankedText& a, const RankedText& b) { return a.rank < b.rank || (a.rank == b.rank && a.id < b.id); }

// The engine's BM25: its constants, its weight of a phrase (kept above nought
// for a phrase in more than half the rows), every column weighing 1, and its
// order of operations, so that the values come out bit for bit the same.
std::vector<double> phraseWeights(qint64 rows, const std::vector<qint64>& holding)
{
    std::vector<double> weights;
    for (qint64 hits : holding) {
        double idf = std::log((rows - hits + 0.5) / (hits + 0.5));
        if (idf <= 0.0)
            idf = 1e-6;
        weights.push_back(idf);
    }
    return weights;
}

double bm25Rank(const int* hits, const std::vector<double>& weights, double length, double averageLength)
{
    const double k1 = 1.2;
    const double b = 0.75;
    double score = 0.0;
    for (size_t i = 0; i < weights.size(); ++i) {
        const double f = hits[i];
        score += weights[i] * ((f * (k1 + 1.0)) / (f + k1 * (1 - b + b * length / averageLength)));
    }
    return -1.0 * score;
}

// Runs task(i, worker) for every i below `tasks` on `workers` threads, the
// calling one among them, each taking the next task as it finishes the last.
// A task's failure is kept in its place and stops the tasks not yet begun.
std::vector<std::exception_ptr> runTasks(size_t tasks, size_t workers, const std::function<void(size_t, size_t)>& task)
{
    std::vector<std::exception_ptr> failures(tasks);
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&](size_t worker) {
        for (size_t i = next++; i < tasks && !failed; i = next++) {
            try {
                task(i, worker);
            } catch (...) {
                failures[i] = std::current_exception();
                failed = true;
            }
        }
    };
    std::vector<std::thread> threads;
    for (size_t worker = 1; worker < std::min(tasks, workers); ++worker)
        threads.emplace_back(work, worker);
    work(0);
    for (std::thread& t : threads)
        t.join();
    return failures;
}

// The first of the ascending [from, end) not below `id`, found from `from` on
// in steps that double: a match's id is mostly close to the last one's.
std::vector<qint64>::const_iterator gallop(std::vector<qint64>::const_iterator from,
                                           std::vector<qint64>::const_iterator end, qint64 id)
{
    ptrdiff_t step = 1;
    auto low = from;
    auto high = from;
    while (high != end && *high < id) {
        low = high;
        high = end - high > step ? high + step : end;
        step *= 2;
    }
    return std::lower_bound(low, high, id);
}

} // namespace

struct TextRanker::Ranking {
    QString text;
    int total = 0;
    std::vector<RankedText> all; // every match; the first `sorted` in their final order
    size_t sorted = 0;
    bool byEngine = false; // nothing gathered: each page is the engine's own
};

TextRanker::TextRanker(Connection& connection, int stretches)
    : connection_(connection), wantedStretches_(stretches), chosenStretches_(stretches > 0)
{
}

TextRanker::~TextRanker() = default;

void TextRanker::stopWhen(std::function<bool()> stop)
{
    stop_ = std::move(stop);
    for (auto& other : others_)
        other->stopWhen(stop_);
}

int TextRanker::count(const QString& userText) { return ranking(userText).total; }

std::vector<RankedText> TextRanker::page(const QString& userText, int offset, int limit)
{
    Ranking& r = ranking(userText);
    offset = std::max(0, offset);
    if (limit <= 0 || offset >= r.total)
        return {};
    if (r.byEngine) {
        std::vector<RankedText> rows;
        Statement ranked = connection_.prepare(QStringLiteral(
            "SELECT TEXT.rank, TEXT.rowid ") + QLatin1String(ListedMatches)
            + QStringLiteral(" ORDER BY TEXT.rank, TEXT.rowid LIMIT ?2 OFFSET ?3"));
        ranked.bind(1, searchExpression(userText));
        ranked.bind(2, qint64(limit));
        ranked.bind(3, qint64(offset));
        while (ranked.step(Context))
            rows.push_back({ranked.real(0), ranked.integer(1)});
        return rows;
    }
    const size_t end = std::min(r.all.size(), size_t(offset) + size_t(limit));
    if (r.sorted < end) {
        // The first `sorted` are already the best, in order: sort out only what follows them.
        std::partial_sort(r.all.begin() + qsizetype(r.sorted), r.all.begin() + qsizetype(end), r.all.end(), ranksBefore);
        r.sorted = end;
    }
    return {r.all.begin() + offset, r.all.begin() + qsizetype(end)};
}

void TextRanker::prepareStretches()
{
    if (lengths_ || unrankable_)
        return;
    // Kept only once both are read: a search stopped meanwhile leaves them to the next.
    std::unique_ptr<DocumentLengths> lengths;
    try {
        lengths = std::make_unique<DocumentLengths>(readDocumentLengths(connection_));
    } catch (const Unrankable&) {
        unrankable_ = true;
        return;
    }
    unlisted_ = readUnlistedDocuments(connection_);
    lengths_ = std::move(lengths);
    const qint64 rows = qint64(lengths_->ids.size());
    int stretches = 0;
    if (chosenStretches_) {
        stretches = int(std::clamp<qint64>(rows, 1, wantedStretches_));
        workers_ = stretches;
    } else {
        const int cores = std::clamp(QThread::idealThreadCount(), 1, MostWorkers);
        stretches = int(std::clamp<qint64>(rows / RowsPerStretch, 1, qint64(cores) * StretchesPerWorker));
        workers_ = std::min(cores, stretches);
    }
    // Equal numbers of documents each; the first and last stretches are open-ended.
    bounds_ = {std::numeric_limits<qint64>::min()};
    for (int i = 1; i < stretches; ++i)
        bounds_.push_back(lengths_->ids[size_t(rows * i / stretches)]);
    bounds_.push_back(std::numeric_limits<qint64>::max());
    while (int(others_.size()) < workers_ - 1) {
        others_.push_back(Connection::ownFor(connection_.directory()));
        if (stop_)
            others_.back()->stopWhen(stop_);
    }
    segment_ = SegmentIndex::open(connection_);
    if (segment_) {
        try {
            sources_.push_back(segment_->sourceOn(connection_));
            for (auto& other : others_)
                sources_.push_back(segment_->sourceOn(*other));
        } catch (const Error&) {
            readWithEngine();
        }
    }
}

void TextRanker::runOnWorkers(size_t tasks, const std::function<void(size_t, Connection&)>& task)
{
    const std::vector<std::exception_ptr> failures =
        runTasks(tasks, others_.size() + 1, [&](size_t i, size_t worker) {
            task(i, worker == 0 ? connection_ : *others_[worker - 1]);
        });
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

void TextRanker::readWithEngine()
{
    sources_.clear();
    segment_.reset();
}

void TextRanker::rankByEngine(Ranking& r, const QString& expression)
{
    r.byEngine = true;
    Statement count = connection_.prepare(QStringLiteral("SELECT count(*) ") + QLatin1String(ListedMatches));
    count.bind(1, expression);
    r.total = count.step(Context) ? int(count.integer(0)) : 0;
}

TextRanker::Ranking& TextRanker::ranking(const QString& userText)
{
    if (last_ && last_->text == userText)
        return *last_;
    last_.reset();
    auto r = std::make_unique<Ranking>();
    r->text = userText;
    const QStringList terms = searchTerms(userText);
    if (terms.isEmpty()) {
        last_ = std::move(r);
        return *last_;
    }
    prepareStretches();
    if (unrankable_) {
        rankByEngine(*r, terms.join(QLatin1Char(' ')));
        last_ = std::move(r);
        return *last_;
    }

    // Phrases of several words are given to the engine as their words, and matched here;
    // prefixes the index lists the terms of as those terms.
    const std::vector<HitTerm> hitTerms = vantry::hitTerms(connection_, terms);
    // Read from the segment where it can be; otherwise by the engine's statements.
    std::optional<std::vector<SegmentTerm>> direct;
    if (segment_)
        direct = segmentTerms(connection_, hitTerms);
    // The engine gathers a prefix's words again in every stretch, whatever its
    // rows: one it cannot be given as its terms is searched in one.
    const bool prefix = !direct && std::any_of(hitTerms.begin(), hitTerms.end(), [](const HitTerm& t) {
        return t.term.endsWith(QLatin1Char('*')) && !t.anyOf;
    });
    const size_t stretches = prefix ? 1 : bounds_.size() - 1;
    std::vector<TextHits> parts(stretches);
    std::vector<std::exception_ptr> failures = runTasks(stretches, size_t(workers_), [&](size_t i, size_t worker) {
        Connection& c = worker == 0 ? connection_ : *others_[worker - 1];
        const qint64 last = i + 1 == stretches ? std::numeric_limits<qint64>::max() : bounds_[i + 1] - 1;
        parts[i] = direct ? gatherSegmentHits(*sources_[worker], *segment_, *direct, bounds_[i], last, stop_)
                          : gatherTextHits(c, hitTerms, bounds_[i], last, stop_);
    });
    try {
        for (const std::exception_ptr& failure : failures)
            if (failure)
                std::rethrow_exception(failure);
    } catch (const SegmentUnreadable&) {
        // A page out of shape: the engine ranks this index from now on, and judges it.
        // Its statements alone read less of a page than its ranking and would rank
        // what the ranking refuses as damaged.
        readWithEngine();
        unrankable_ = true;
        return ranking(userText);
    } catch (const Unrankable&) {
        rankByEngine(*r, terms.join(QLatin1Char(' ')));
        last_ = std::move(r);
        return *last_;
    }

    // The phrases' row counts over the whole table, and its totals, from the stretches.
    std::vector<qint64> holding(size_t(terms.size()), 0);
    qint64 tableRows = 0;
    qint64 tableTokens = 0;
    size_t total = 0;
    for (const TextHits& part : parts) {
        total += part.ids.size();
        for (size_t i = 0; i < holding.size(); ++i)
            holding[i] += part.holding[i];
        if (!part.ids.empty()) {
            tableRows = part.tableRows;
            tableTokens = part.tableTokens;
        }
    }
    if (total == 0) {
        last_ = std::move(r);
        return *last_;
    }
    const std::vector<double> weights = phraseWeights(tableRows, holding);
    const double averageLength = double(tableTokens) / double(tableRows);
    // Each stretch's matches ranked on the thread that takes it; a match the
    // index keeps no size of leaves the ranking to the engine.
    const std::vector<qint64>& ids = lengths_->ids;
    std::vector<std::vector<RankedText>> ranked(parts.size());
    std::atomic<bool> sizeless{false};
    runTasks(parts.size(), size_t(workers_), [&](size_t i, size_t) {
        const TextHits& part = parts[i];
        std::vector<RankedText>& out = ranked[i];
        out.reserve(part.ids.size());
        auto known = part.ids.empty() ? ids.end() : std::lower_bound(ids.begin(), ids.end(), part.ids.front());
        for (size_t row = 0; row < part.ids.size(); ++row) {
            const qint64 id = part.ids[row];
            known = gallop(known, ids.end(), id);
            if (known == ids.end() || *known != id) {
                sizeless = true;
                return;
            }
            if (!unlisted_.empty() && std::binary_search(unlisted_.begin(), unlisted_.end(), id))
                continue;
            const double length = lengths_->tokens[size_t(known - ids.begin())];
            out.push_back({bm25Rank(&part.hits[row * size_t(part.phrases)], weights, length, averageLength), id});
        }
    });
    if (sizeless) {
        rankByEngine(*r, terms.join(QLatin1Char(' ')));
        last_ = std::move(r);
        return *last_;
    }
    r->all.reserve(total);
    for (const std::vector<RankedText>& part : ranked)
        r->all.insert(r->all.end(), part.begin(), part.end());
    r->total = int(r->all.size());
    last_ = std::move(r);
    return *last_;
}

} // namespace vantry
