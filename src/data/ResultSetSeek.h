#pragma once
#include "data/Statement.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace vantry {

class Connection;
class StoredRow;

// Reads a block of a result from the sort key of a row next to it, so that reaching
// row n costs the same wherever n lies, in place of counting n rows from the first.
// Made only where the engine's own order is provably one total order over the key:
// a statement `SELECT * FROM table [WHERE ...] ORDER BY columns` over one table with
// an INTEGER PRIMARY KEY (each table row at most once, the key unique), whose program
// the engine runs unchanged when the primary key ends its ORDER BY.
class KeyedSeek {
public:
    // Null when that cannot be shown; the rows are then read by position.
    static std::unique_ptr<KeyedSeek> forStatement(Connection& connection, const QString& sql,
                                                   const QStringList& columns);
    // The same, kept for the statements opened last on each connection: the list is
    // opened again and again (Clear, a query run twice), and its tables never change.
    static std::shared_ptr<const KeyedSeek> keptFor(const std::shared_ptr<Connection>& connection, const QString& sql,
                                                    const QStringList& columns);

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
    QStringList keyNames_;      // quoted result column names, the primary key last
    std::vector<int> keyColumns_; // their places in the result
};

} // namespace vantry
