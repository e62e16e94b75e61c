/*
 * Walks forward through one table and reads fields of the current row by name. open() gets a
 * connection, attaches the table, selects all its columns and steps to the first row; first() and
 * next() go through the same step(), which alone moves the statement and updates eof_. The field
 * readers find their column with columnOf(), so they throw on a closed reader or an unknown name,
 * and give zero or empty values past the end.
 */
#include "data/TableReader.h"
#include "data/Connection.h"
#include "data/FieldValues.h"
#include "platform/Error.h"

#include <QFileInfo>

namespace vantry {


TableReader::TableReader() = default;

TableReader::~TableReader() { close(); }

void TableReader::open()
{
    close();
    // Directory and last suffix are dropped: "data/author.DB" gives AUTHOR.
    const QString table = QFileInfo(tableName_).completeBaseName().toUpper();
    if (table.isEmpty())
        throw Error(kind::Database, QStringLiteral("No table name given"));
    readingContext_ = QStringLiteral("Reading table %1").arg(table);
    if (ownConnectionStop_) {
        connection_ = Connection::ownFor(databaseDir_);
        // The stop function is in place before the table is attached and the first step runs.
        connection_->stopWhen(ownConnectionStop_);
    } else {
        connection_ = Connection::forDirectory(databaseDir_);
    }
    connection_->attachTable(table);
    // Key order: a plain scan of the table gives the rows by key.
    stmt_ = connection_->prepare(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
    const int columns = stmt_.columnCount();
    for (int c = 0; c < columns; ++c)
        columns_.append(stmt_.columnName(c));
    eof_ = false;
    // On an empty table this leaves eof_ true straight after opening.
    step();
}

void TableReader::first()
{
    if (stmt_.isNull())
        throw Error(kind::Database, QStringLiteral("The table is not open"));
    stmt_.reset();
    eof_ = false;
    step();
}

void TableReader::next()
{
    if (stmt_.isNull() || eof_)
        return;
    step();
}

void TableReader::step()
{
    eof_ = true; // stays so when the step fails
    eof_ = !stmt_.step(readingContext_);
}

void TableReader::close()
{
    // The statement belongs to the connection, so it is finalized before the connection is let go.
    // Remembered columns are dropped too, since their numbers hold for this table only.
    stmt_.finalize();
    columns_.clear();
    lookedUp_.clear();
    connection_.reset();
    eof_ = true;
}

int TableReader::columnOf(const QString& name) const
{
    if (stmt_.isNull())
        throw Error(kind::Database, QStringLiteral("The table is not open"));
    // This match is exact while the search below ignores case, so "Title" and "TITLE" each get an
    // entry for the same column. The list changes even in const calls, so one reader must not be
    // used by two threads at once.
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
    // The name is resolved before the end is tested, so a wrong one raises even when no row is
    // left.
    const int c = columnOf(name);
    if (eof_)
        return 0;
    switch (stmt_.type(c)) {
    case Statement::Type::Integer: return toInt32(QVariant(stmt_.integer(c)));
    // The cast cuts the fraction towards zero: 3.9 gives 3 and -3.9 gives -3.
    case Statement::Type::Real: return toInt32(QVariant(qint64(stmt_.real(c))));
    case Statement::Type::Null: return 0;
    default: return toInt32(QVariant(fieldText(name)));
    }
}

QString TableReader::fieldText(const QString& name) const
{
    const int c = columnOf(name);
    if (eof_)
        return {};
    // Straight from the engine's buffer: no byte copy in between.
    return stmt_.text(c);
}

QByteArray TableReader::fieldBytes(const QString& name) const
{
    const int c = columnOf(name);
    if (eof_)
        return {};
    const QByteArrayView bytes = stmt_.bytes(c);
    if (stmt_.type(c) == Statement::Type::Blob)
        return bytes.toByteArray();
    // An SQL NULL becomes an empty array that is not null, and a number comes as its text, 42 as
    // the two characters "42".
    return QByteArray(bytes.isNull() ? "" : bytes.data(), bytes.size());
}

QByteArrayView TableReader::fieldView(const QString& name) const
{
    const int c = columnOf(name);
    if (eof_)
        return {};
    return stmt_.bytes(c);
}

} // namespace vantry
