#pragma once
#include "fulltext/TextSearch.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

namespace vantry {

class Connection;

// Runs text searches on a thread of its own, over a read-only connection of its
// own, so typing never waits for the engine. Only the newest search counts: an
// older one still running is stopped by the engine's progress handler, an older
// one still queued is skipped.
class SearchWorker : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(int generation, const TextMatches& matches, const QString& error)>;

    // `done` runs on the thread of `receiver`, never after `receiver` is gone.
    SearchWorker(QString databaseDir, int limit, QObject* receiver, Done done);
    ~SearchWorker() override;

    // Any thread: makes `generation` the newest, so a search under way stops.
    void supersede(int generation);
    // On the worker's thread (queue it there).
    void search(int generation, const QString& text);

private:
    QString databaseDir_;
    int limit_;
    QPointer<QObject> receiver_;
    Done done_;
    std::unique_ptr<Connection> connection_;
    std::atomic<int> newest_{0};
    int running_ = 0; // the generation of the search under way (worker thread only)
};

} // namespace vantry
