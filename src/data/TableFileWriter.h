#pragma once
#include "data/Statement.h"

#include <QString>

struct sqlite3;

namespace vantry {

// Writes one table file ("AUTHOR.DB") beside its final name and renames it into
// place on commit(), synced before and its directory after; a writer that goes without committing leaves nothing behind.
// Every failure raises Error naming the file. With `startFrom`, the new file
// begins as a copy of that one (an update instead of a rebuild).
// Syncs a file or a directory to the disc; false (errno saying why) when it cannot.
bool syncPath(const QString& path);

class TableFileWriter {
public:
    TableFileWriter(const QString& dir, const QString& table, const QString& startFrom = {});
    ~TableFileWriter();
    TableFileWriter(const TableFileWriter&) = delete;
    TableFileWriter& operator=(const TableFileWriter&) = delete;

    void exec(const QByteArray& sql);
    // False, instead of an error, when the engine refuses the statement.
    bool tryExec(const char* sql);
    // Statements go before commit().
    Statement prepare(const char* sql);
    // Runs a bound insert, then clears it for the next row.
    void insert(Statement& stmt);
    void commit();

private:
    [[noreturn]] void fail(const QString& what);
    void closeDatabase();

    QString final_;
    QString temp_;
    sqlite3* db_ = nullptr;
    bool committed_ = false;
};

} // namespace vantry
