#include "find/SearchWorker.h"
#include "data/Connection.h"
#include "platform/Error.h"

namespace vantry {
SearchWorker::SearchWorker(QString databaseDir, int limit, QObject* receiver, Done done)
    : databaseDir_(std::move(databaseDir)), limit_(limit), receiver_(receiver), done_(std::move(done))
{
}

SearchWorker::~SearchWorker() = default;

void SearchWorker::supersede(int generation) { newest_ = generation; }

void SearchWorker::search(int generation, const QString& text)
{
    if (generation != newest_)
        return;
    running_ = generation;
    TextMatches matches;
    QString error;
    try {
        if (!connection_) {
            connection_ = Connection::ownFor(databaseDir_);
            connection_->stopWhen([this] { return running_ != newest_; });
        }
        matches = searchArticleText(*connection_, text, limit_);
    } catch (const std::exception& e) {
        error = kindAndMessageOf(e);
    }
    if (generation != newest_)
        return; // stopped or outdated: a newer search has taken over
    QPointer<QObject> receiver = receiver_;
    if (!receiver)
        return;
    Done done = done_;
    QMetaObject::invokeMethod(receiver, [done, generation, matches, error] { done(generation, matches, error); },
                              Qt::QueuedConnection);
}

} // namespace vantry
