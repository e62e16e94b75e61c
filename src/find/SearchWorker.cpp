/*
 * Answers search requests on the thread this object lives in and queues results still wanted to
 * the receiver's thread. The owner raises newest_ through supersede before queueing run; run notes
 * its own number in running_, and the stop checks compare the two. With 5 running and 6 the
 * newest, the search stops.
 */
#include "find/SearchWorker.h"
#include "data/Connection.h"
#include "fulltext/TextRanker.h"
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

void SearchWorker::run(const SearchRequest& request)
{
    if (request.generation != newest_)
        return;
    running_ = request.generation;
    SearchAnswer answer;
    answer.kind = request.kind;
    answer.generation = request.generation;
    answer.offset = request.offset;
    try {
        // Opened on the first request, so the connection is made on the worker's thread.
        if (!connection_) {
            connection_ = Connection::ownFor(databaseDir_);
            connection_->stopWhen([this] { return running_ != newest_; });
            ranker_ = std::make_unique<TextRanker>(*connection_);
            ranker_->stopWhen([this] { return running_ != newest_; });
        }
        switch (request.kind) {
        case SearchRequest::Kind::First:
            answer.matches = searchArticleText(*ranker_, request.text, firstPage_, firstSnippets_);
            break;
        case SearchRequest::Kind::Page:
            answer.matches.first = rankedArticleText(*ranker_, request.text, request.offset, request.count);
            break;
        case SearchRequest::Kind::Snippets:
            answer.snippets = articleSnippets(*connection_, request.text, request.ids);
            break;
        }
    } catch (const std::exception& e) {
        // Where a stopped search ends in an exception, the check below drops the error with the
        // answer.
        answer.error = kindAndMessageOf(e);
    }
    if (request.generation != newest_)
        return; // stopped or outdated: a newer search has taken over
    QPointer<QObject> receiver = receiver_;
    if (!receiver)
        return;
    // A copy, because the queued call may run after this worker is gone.
    Done done = done_;
    QMetaObject::invokeMethod(receiver, [done, answer] { done(answer); }, Qt::QueuedConnection);
}

} // namespace vantry
