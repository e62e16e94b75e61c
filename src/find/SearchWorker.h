#pragma once
#include "fulltext/TextSearch.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

namespace vantry {

class Connection;
class TextRanker;

// What the worker is asked for, for one search text.
struct SearchRequest {
    enum class Kind {
        First,    // the count and the first page, its top rows with snippets
        Page,     // `count` more ranked rows from `offset` on, without snippets
        Snippets, // the snippets of `ids`
    };
    Kind kind = Kind::First;
    int generation = 0;
    QString text;
    int offset = 0;
    int count = 0;
    QList<qint32> ids;
};

struct SearchAnswer {
    SearchRequest::Kind kind = SearchRequest::Kind::First;
    int generation = 0;
    int offset = 0;
    TextMatches matches; // First: total and first page; Page: the rows in `first`
    QHash<qint32, QString> snippets;
    QString error;
};

// Runs text searches on a thread of its own, over a read-only connection of its
// own, so typing never waits for the engine. Only the newest search counts: an
// older one still running is stopped by the engine's progress handler, an older
// one still queued is skipped.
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
    QString databaseDir_;
    int firstPage_;
    int firstSnippets_;
    QPointer<QObject> receiver_;
    Done done_;
    std::unique_ptr<Connection> connection_;
    std::unique_ptr<TextRanker> ranker_; // over connection_, so declared after it
    std::atomic<int> newest_{0};
    std::atomic<int> running_{0}; // the search under way: set on the worker thread, read by the ranker's too
};

} // namespace vantry
