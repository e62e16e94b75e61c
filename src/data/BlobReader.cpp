/*
 * Reads one column's values row by row through a single SQLite blob handle, opened at the first
 * read and moved to another row by later ones. A failed open, move or read closes the handle, and
 * the next call opens a new one from the stored names.
 */
#include "data/BlobReader.h"
#include "data/Connection.h"
#include "core/Limits.h"
#include "platform/Error.h"

#include <sqlite3.h>

namespace vantry {

BlobReader::BlobReader(sqlite3* db, QByteArray schema, QByteArray table, QByteArray column)
    : db_(db), schema_(std::move(schema)), table_(std::move(table)), column_(std::move(column))
{
}

BlobReader::~BlobReader() { sqlite3_blob_close(blob_); }

bool BlobReader::read(qint64 rowid, QByteArray& bytes)
{
    int rc = SQLITE_OK;
    if (blob_) {
        rc = sqlite3_blob_reopen(blob_, rowid);
    } else {
        rc = sqlite3_blob_open(db_, schema_.constData(), table_.constData(), column_.constData(), rowid, 0, &blob_);
    }
    if (rc != SQLITE_OK) {
        // No such row, or no blob in it: the handle is spent, and opened again for the next.
        const int code = sqlite3_extended_errcode(db_);
        sqlite3_blob_close(blob_);
        blob_ = nullptr;
        // The low byte is the primary result code, so extended forms of SQLITE_ERROR count too;
        // other codes, such as SQLITE_BUSY, are raised.
        if ((code & 0xFF) == SQLITE_ERROR)
            return false;
        throw databaseError(code, QString::fromUtf8(sqlite3_errmsg(db_)), QStringLiteral("Reading a value"));
    }
    const int size = sqlite3_blob_bytes(blob_);
    // Checked before the resize, so an oversized value costs no allocation.
    if (size > limits::ValueBytes)
        throw databaseError(SQLITE_TOOBIG, QString(), QStringLiteral("Reading a value"));
    bytes.resize(size);
    rc = sqlite3_blob_read(blob_, bytes.data(), size, 0);
    if (rc != SQLITE_OK) {
        sqlite3_blob_close(blob_);
        blob_ = nullptr;
        throw databaseError(rc, QString(), QStringLiteral("Reading a value"));
    }
    return true;
}

} // namespace vantry
