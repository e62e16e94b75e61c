/*
 * Refuses a table file that should not be read as it stands. One check looks at the journals
 * beside the file on disk and needs only its path; the other asks a connection what the schema
 * holds, so the file must be attached by then. Both report by raising an error that starts with
 * the context, and returning normally means the check passed.
 */
#include "data/TableFileCheck.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vantry {
namespace {

QByteArray headOf(const QString& file, int bytes)
{
    QFile f(file);
    // A file that cannot be opened gives an empty array, just as an empty file does.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return f.read(bytes);
}

// A rollback journal is hot while its header still carries the journal's mark.
bool isHotJournal(const QString& file)
{
    static const QByteArray mark("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    // Depending on its journal mode, SQLite ends a change by deleting the journal, emptying it or
    // zeroing its header. In each case the mark is gone, so a leftover journal does not count as
    // hot.
    return QFileInfo(file).isFile() && headOf(file, 8) == mark;
}

// A write-ahead log holds changes when it has more than its 32-byte header.
bool walHoldsChanges(const QString& file)
{
    const QFileInfo info(file);
    // Goes by size alone: 32 bytes pass and 33 do not. A log whose changes were already copied
    // into the table but that was not cut short still counts.
    return info.isFile() && info.size() > 32;
}

} // namespace

void requireNoPendingJournal(const QString& tableFile, const QString& context)
{
    // SQLite appends the suffix to the full file name, so T.DB has T.DB-journal and T.DB-wal.
    const QString journal = tableFile + QStringLiteral("-journal");
    if (isHotJournal(journal))
        throw Error(kind::Database,
                    context
                        + QStringLiteral(": the rollback journal %1 beside it holds a change that was never finished, so"
                                         " the table may be half changed. Copy the collection again from the disc, or"
                                         " open the table once with a database program that may write to its"
                                         " directory, which rolls the change back")
                              .arg(QDir::toNativeSeparators(journal)));
    const QString wal = tableFile + QStringLiteral("-wal");
    if (walHoldsChanges(wal))
        throw Error(kind::Database,
                    context
                        + QStringLiteral(": the write-ahead log %1 beside it holds changes that are not yet in the"
                                         " table file. Open the table once with a database program that may write"
                                         " to its directory, which moves them into the file, or copy the collection"
                                         " again from the disc")
                              .arg(QDir::toNativeSeparators(wal)));
}

void requireStoredTable(Connection& connection, const QString& schema, const QString& table, const QString& context)
{
    // Reading the schema also tells a file that is no database apart.
    Statement list = connection.tryPrepare("SELECT type FROM pragma_table_list WHERE schema = ? AND name = ? COLLATE NOCASE");
    if (list.isNull())
        throw connection.lastError(context);
    // The list covers all attached schemas, hence the filter. The schema name must match exactly,
    // the table name in any case of its ASCII letters.
    list.bind(1, schema);
    list.bind(2, table);
    if (!list.step(context))
        throw Error(kind::Database, context + QStringLiteral(": the file holds no table ") + table);
    const QString type = list.text(0);
    // SQLite also knows the type "shadow", for the tables behind a virtual one; it is refused too
    // and reported as a virtual table.
    if (type != QLatin1String("table"))
        throw Error(kind::Database,
                    context + QStringLiteral(": the file holds a %1 named %2, not a stored table; only a stored table is read")
                                  .arg(type == QLatin1String("view") ? type : QStringLiteral("virtual table"), table));

    // The value 2 marks a generated column computed on reading. A generated column stored in the
    // file has 3 and passes.
    Statement computed = connection.tryPrepare("SELECT name FROM pragma_table_xinfo(?, ?) WHERE hidden = 2");
    if (computed.isNull())
        throw connection.lastError(context);
    computed.bind(1, table);
    computed.bind(2, schema);
    if (computed.step(context))
        throw Error(kind::Database,
                    context + QStringLiteral(": the table computes its field \"%1\" each time it is read; only stored fields are read")
                                  .arg(computed.text(0)));
}

} // namespace vantry
