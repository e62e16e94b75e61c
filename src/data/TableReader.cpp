#include "data/TableReader.h"
#include "data/Connection.h"
#include "data/FieldValues.h"
#include "platform/Error.h"

#include <QFileInfo>
#include <sqlite3.h>

namespace vantry {


TableReader::TableReader() = default;

TableReader::~TableReader() { close(); }

void TableReader::open()
{
    close();
    const QString table = QFileInfo(tableName_).completeBaseName().toUpper();
    if (table.isEmpty())
        throw Error(kind::Database, QStringLiteral("No table name given"));
    connection_ = Connection::forDirectory(databaseDir_);
    connection_->attachTable(table);
    // Key order: a plain scan of the table gives the rows by key.
    stmt_ = connection_->prepare(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
    const int columns = sqlite3_column_count(stmt_);
    for (int c = 0; c < columns; ++c)
        columns_.append(QString::fromUtf8(sqlite3_column_name(stmt_, c)));
    eof_ = false;
    step();
}

void TableReader::first()
{
    if (!stmt_)
        throw Error(kind::Database, QStringLiteral("The table is not open"));
    sqlite3_reset(stmt_);
    eof_ = false;
    step();
}

void TableReader::next()
{
    if (!stmt_ || eof_)
        return;
    step();
}

void TableReader::step()
{
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return;
    eof_ = true;
    if (rc != SQLITE_DONE)
        throw connection_->lastError(QStringLiteral("Reading table %1").arg(QFileInfo(tableName_).completeBaseName().toUpper()));
}

void TableReader::close()
{
    if (stmt_) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
    columns_.clear();
    lookedUp_.clear();
    connection_.reset();
    eof_ = true;
}

int TableReader::columnOf(const QString& name) const
{
    if (!stmt_)
        throw Error(kind::Database, QStringLiteral("The table is not open"));
    for (const auto& [asked, column] : lookedUp_)
        if (asked == name)
            return column;
    for (int c = 0; c < columns_.size(); ++c)
        if (columns_[c].compare(name, Qt::CaseInsensitive) == 0) {
            lookedUp_.append({name, c});
            return c;
        }
    throw Error(kind::Database, QStringLiteral("Field '%1' not found").arg(name));
}

bool TableReader::hasField(const QString& name) const
{
    return columns_.contains(name, Qt::CaseInsensitive);
}

std::int32_t TableReader::fieldInt(const QString& name) const
{
    const int c = columnOf(name);
    if (eof_)
        return 0;
    switch (sqlite3_column_type(stmt_, c)) {
    case SQLITE_INTEGER: return toInt32(QVariant(qint64(sqlite3_column_int64(stmt_, c))));
    case SQLITE_FLOAT: return toInt32(QVariant(qint64(sqlite3_column_double(stmt_, c))));
    case SQLITE_NULL: return 0;
    default: return toInt32(QVariant(fieldText(name)));
    }
}

QString TableReader::fieldText(const QString& name) const
{
    const int c = columnOf(name);
    if (eof_)
        return {};
    // Straight from the engine's buffer: no byte copy in between.
    if (sqlite3_column_type(stmt_, c) == SQLITE_BLOB)
        return QString::fromUtf8(static_cast<const char*>(sqlite3_column_blob(stmt_, c)), sqlite3_column_bytes(stmt_, c));
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt_, c)) : QString();
}

QByteArray TableReader::fieldBytes(const QString& name) const
{
    const int c = columnOf(name);
    if (eof_)
        return {};
    if (sqlite3_column_type(stmt_, c) == SQLITE_BLOB)
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, c)), sqlite3_column_bytes(stmt_, c));
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
    return QByteArray(text ? text : "", sqlite3_column_bytes(stmt_, c));
}

} // namespace vantry
