#pragma once
#include "data/ArticleStatement.h"
#include "data/Statement.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace vantry {

class Connection;
class StoredRow;

// Reads a block of a result from the sort key of a row next to it, so that reaching
// row n costs the same wherever n lies, in place of counting n rows from the first.
// Made only where the statement's order is one total order over its key by
// construction: one table, each row at most once, its INTEGER PRIMARY KEY ending
// the ORDER BY, and an index giving that order, so that a seek sorts nothing.
class KeyedSeek {
public:
    // Null for any other statement; the rows are then read by position.
    static std::unique_ptr<KeyedSeek> forStatement(const RunStatement& statement, const QStringList& columns);

    // The sort key of a row of the result: the row a seek starts from.
    StoredRow keyOf(const StoredRow& row) const;
    // The sort keys alone of every row, in result order.
    QString keysStatement() const;

    // The rows after the row of key `bound` in result order, the first `skip` of them left out; null
    // when a key value of `bound` cannot be bound (NULL, a real or a blob).
    Statement after(Connection& connection, const StoredRow& bound, int skip, int limit) const;
    // The rows before the row of key `bound`, last first. Rows whose first key field is NULL are left
    // out, so fewer rows than asked mean: read by position instead.
    Statement before(Connection& connection, const StoredRow& bound, int skip, int limit) const;
    // The last rows of the result, last first.
    Statement fromEnd(Connection& connection, int skip, int limit) const;

    const std::vector<int>& keyColumns() const { return keyColumns_; }

private:
    QString afterCondition() const;
    QString beforeCondition() const;
    QString statement(const QString& condition, bool reversed, int skip, int limit) const;
    Statement bound(Connection& connection, const QString& sql, const StoredRow& key) const;

    QString body_;              // the statement without its ORDER BY
    BoundValues values_;        // its values
    QStringList keyNames_;      // quoted result column names, the primary key last
    std::vector<int> keyColumns_; // their places in the result
};

// One pass over a result's sort keys alone, on a thread and a connection of its own,
// keeping the key of every `every`-th row: once it is done, any block of the result
// lies next to a known key. Its keys are dropped when it is stopped, on an engine
// error, or when it counts other than `count` rows. Stopped and awaited when destroyed.
class KeyPass {
public:
    KeyPass(const QString& directory, const QString& keysSql, BoundValues values, int count, int every);
    ~KeyPass();
    KeyPass(const KeyPass&) = delete;
    KeyPass& operator=(const KeyPass&) = delete;

    // Moves the keys into `keys` once the pass is over, without waiting; false while it runs.
    bool takeIfDone(std::vector<StoredRow>& keys);

    // Lets tests hold a pass back and see it end: `started` runs on the pass's thread
    // before its first key, with its stop flag; `finished` with the number of keys kept.
    struct Watch {
        std::function<void(const std::atomic_bool& stopped)> started;
        std::function<void(size_t keys)> finished;
    };
    static void setWatch(Watch watch);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

} // namespace vantry
