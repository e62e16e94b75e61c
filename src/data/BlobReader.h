#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct sqlite3;
struct sqlite3_blob;

namespace vantry {

// The values of one column of a stored table read by row id through the
// engine's incremental blob reading: no statement step and no copy of the
// value in the engine's memory, for a reader that reads many rows one by one.
class BlobReader {
public:
    ~BlobReader();
    BlobReader(const BlobReader&) = delete;
    BlobReader& operator=(const BlobReader&) = delete;

    // The row's value into `bytes`; false when the table has no such row or its
    // value is neither a blob nor text. Raises Error when the engine fails.
    bool read(qint64 rowid, QByteArray& bytes);

private:
    friend class Connection;
    BlobReader(sqlite3* db, QByteArray schema, QByteArray table, QByteArray column);

    sqlite3* db_;
    QByteArray schema_;
    QByteArray table_;
    QByteArray column_;
    sqlite3_blob* blob_ = nullptr;
};

} // namespace vantry
