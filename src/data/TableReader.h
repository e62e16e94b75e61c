#pragma once
#include "data/Statement.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>

namespace vantry {

class Connection;

// Reads one table file ("AUTHOR.DB") of a database directory row by row, in
// the table's key order.
class TableReader {
public:
    TableReader();
    ~TableReader();
    TableReader(const TableReader&) = delete;
    TableReader& operator=(const TableReader&) = delete;

    void setDatabaseDir(const QString& dir) { databaseDir_ = dir; }
    void setTableName(const QString& fileName) { tableName_ = fileName; }
    // For reading on another thread: the reader opens a connection of its own,
    // and its steps stop (failing) once `stop` gives true.
    void setOwnConnection(std::function<bool()> stop) { ownConnectionStop_ = std::move(stop); }

    // Opens the table and stands on its first row. Raises Error.
    void open();
    void first();
    void next();
    bool eof() const { return eof_; }
    // Releases the table; closing a closed reader does nothing.
    void close();
    bool isOpen() const { return !stmt_.isNull(); }

    bool hasField(const QString& name) const;
    std::int32_t fieldInt(const QString& name) const;
    QString fieldText(const QString& name) const;
    QByteArray fieldBytes(const QString& name) const;
    // The field's bytes as the engine holds them (fieldText decodes these), valid until the next move.
    QByteArrayView fieldView(const QString& name) const;

private:
    void step();
    int columnOf(const QString& name) const;

    QString databaseDir_ = QStringLiteral(".");
    QString tableName_;
    std::shared_ptr<Connection> connection_;
    std::function<bool()> ownConnectionStop_;
    Statement stmt_;
    QString readingContext_; // what a failed step says it was doing
    QStringList columns_; // names of the open table's fields, read once
    // Names asked for and their columns: the same few names are asked for on every row.
    mutable QList<QPair<QString, int>> lookedUp_;
    bool eof_ = true;
};

} // namespace vantry
