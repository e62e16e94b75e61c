#include "find/SearchWorker.h"
#include "fulltext/SpellingSuggestion.h"
#include "platform/Error.h"

namespace vantry {

SearchWorker::SearchWorker(QString databaseDir, int firstPage, int firstSnippets, QObject* receiver, Done done)
    : databaseDir_(std::move(databaseDir)), firstPage_(firstPage), firstSnippets_(firstSnippets), receiver_(receiver),
      done_(std::move(done))
{
}

// Defined here, where Connection and TextRanker are complete types, as the unique_ptr members
// need.
SearchWorker::~SearchWorker() = default;

void SearchWorker::supersede(int generation) { newest_ = generation; }

void SearchWorker::answer(const SearchAnswer& answer)
{
    if (!current(answer.generation))
        return; // a newer search has taken over
    QPointer<QObject> receiver = receiver_;
    if (!receiver)
        return;
    Done done = done_;
    QMetaObject::invokeMethod(receiver, [done, answer] { done(answer); }, Qt::QueuedConnection);
}

void SearchWorker::run(const SearchRequest& request)
{
    if (!current(request.generation))
        return;
    running_ = request.generation;
    SearchAnswer reply;
    reply.generation = request.generation;
    try {
        if (!search_) {
            // Opened again on the next search after a failure: the index may be back.
            auto search = std::make_unique<TextSearch>(databaseDir_);
            search->stopWhen([this] { return running_ != newest_; });
            spelling_ = std::make_unique<SpellingSuggestion>(databaseDir_);
            facets_.reset();
            search_ = std::move(search);
        }
        if (request.kind == SearchRequest::Kind::First || text_ != request.text) {
            text_.clear();
            search_->setText(request.text);
            text_ = request.text;
        }
        if (request.kind == SearchRequest::Kind::Rows) {
            reply.kind = SearchAnswer::Kind::Rows;
            reply.rows = search_->matches(request.ids, true);
            return answer(reply);
        }
        reply.kind = SearchAnswer::Kind::First;
        reply.first = search_->firstMatches(firstPage_, firstSnippets_);
        if (reply.first.count < SpellingSuggestion::FewMatches)
            reply.suggestion = spelling_->suggestion(request.text);
        answer(reply);
        // Then the whole ranked list: the exact count, every row for the list, the main window's walk.
        SearchAnswer ranked;
        ranked.kind = SearchAnswer::Kind::Ranked;
        ranked.generation = request.generation;
        ranked.ranked = std::make_shared<const std::vector<qint32>>(search_->rankedIds());
        if (!facets_) // once per opening, after the first page: it reads every article
            facets_ = std::make_shared<const ArticleFacets>(readArticleFacets(databaseDir_));
        ranked.facets = facets_;
        answer(ranked);
    } catch (const SearchStopped&) {
        // Nobody waits for it.
    } catch (const std::exception& e) {
        // A search the parser refused leaves the index as good as it was; anything else opens it again.
        const auto* error = dynamic_cast<const Error*>(&e);
        if (!error || error->kind() != kSearchError)
            search_.reset();
        reply.error = messageOf(e);
        answer(reply);
    }
}

} // namespace vantry
