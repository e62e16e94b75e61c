#pragma once
#include "data/ArticleStatement.h"
#include "data/Statement.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vantry {

class Connection;
class KeyedSeek;
class KeyPass;

// One row as the engine gave it, kept in one buffer.
class StoredRow {
public:
    static StoredRow fromStatement(const Statement& stmt, int columns);
    // A row of the given columns of this one, in that order.
    StoredRow picked(const std::vector<int>& columns) const;
    QVariant value(int column) const;
    int columnCount() const { return int(cells_.size()); }
    Statement::Type type(int column) const { return cells_[size_t(column)].type; }
    qint64 integer(int column) const { return cells_[size_t(column)].integer; }
    QByteArrayView bytes(int column) const
    {
        return QByteArrayView(data_.constData() + cells_[size_t(column)].offset, cells_[size_t(column)].length);
    }

private:
    struct Cell {
        Statement::Type type;
        qint64 integer;
        double real;
        int offset;
        int length;
    };
    QByteArray data_;
    std::vector<Cell> cells_;
};

// A statement's rows known ahead by key, in result order: `rowSql` selects the
// statement's columns of one row, the key bound as ?1.
struct KnownRows {
    QString rowSql;
    std::vector<qint64> keys;
};

// The rows of one open statement. Where an index gives the statement's order,
// rows are counted at open and read as they are asked for; otherwise (the engine
// would sort the whole result for each block, or nothing is known of the
// statement) every row is kept as it comes.
class ResultSet {
public:
    // With `knownCount`, the rows are not counted at open: the count is taken as given.
    ResultSet(std::shared_ptr<Connection> connection, RunStatement statement, std::optional<int> knownCount = std::nullopt);
    ~ResultSet();
    // The rows of `sql` as `rows` gives them, each read by its key when asked for.
    ResultSet(std::shared_ptr<Connection> connection, const QString& sql, KnownRows rows);
    ResultSet(const ResultSet&) = delete;
    ResultSet& operator=(const ResultSet&) = delete;

    int rowCount() const { return count_; }
    const QStringList& columnNames() const { return columns_; }
    // Raises Error when the engine fails while reading.
    const StoredRow& row(int index);
    // For a view that jumps anywhere in a large result: reads its sort keys ahead,
    // off this thread, so that a far jump is one short seek. Rows read meanwhile are
    // read as before. Does nothing where rows are not read by seeking.
    void readKeysAhead();
    // Whether far rows are read by a seek from the sort key of a row next to them.
    bool seeksByKey() { return !materialised_ && knownRow_.isNull() && seek(); }
    // The blocks read by a statement of their own so far (a seek or a count from the
    // first row), not the rows stepped over in order: what a far move costs.
    int blockReads() const { return blockReads_; }

private:
    void stepInto(int index);
    int blockStartFor(int index) const;
    void fetchBlock(int index);
    bool fetchKeyed(int start, int end);
    std::pair<int, const StoredRow*> anchorBelow(int index) const;
    std::pair<int, const StoredRow*> anchorAbove(int index) const;
    const KeyedSeek* seek();
    void startSampling();
    void takeSample();
    void fetchByPosition(int start);
    void fetchKnownBlock(int start);
    void trimCache(int around);

    std::shared_ptr<Connection> connection_;
    RunStatement run_;
    Statement forward_;
    int forwardNext_ = 0; // index of the row the forward statement gives next
    int count_ = 0;
    int lastIndex_ = -1; // the row asked for last, to tell the direction of a move
    bool materialised_ = false;
    std::vector<qint64> knownKeys_;
    Statement knownRow_; // not null while the rows are read by key
    QStringList columns_;
    std::vector<StoredRow> all_;
    std::map<int, StoredRow> cache_;
    // The sort keys of rows at the edges of the blocks read, for a seek from the nearest one.
    std::map<int, StoredRow> anchors_;
    // The keys of every block's first row, read on a thread of its own once a jump lands
    // far from every anchor (or a view asks for them): after that any block lies next to one.
    std::vector<StoredRow> sample_;
    std::unique_ptr<KeyPass> sampling_;
    bool sampleStarted_ = false;
    std::shared_ptr<const KeyedSeek> seek_;
    bool seekTried_ = false;
    int blockReads_ = 0;
};

} // namespace vantry
