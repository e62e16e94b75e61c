/*
 * Makes database files in unusual but genuine SQLite states: a view or virtual table in place of a
 * table, a write-ahead log, or an unfinished transaction's journal. The last two are produced on a
 * working copy and copied back while its connection is open, since closing it would tidy the side
 * files away.
 */
#include "HostileCollections.h"

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace vantry::testing {
namespace {

// Holds one connection for the lifetime of the object, so a temporary closes the file at the end
// of its statement.
struct WritableFile {
    explicit WritableFile(const QString& name) : file(name)
    {
        if (sqlite3_open_v2(QFile::encodeName(name).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            != SQLITE_OK)
            qFatal("cannot open %s for writing", qPrintable(name));
    }
    ~WritableFile() { sqlite3_close(db); }
    void exec(const QByteArray& sql) const
    {
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("%s on %s: %s", sql.constData(), qPrintable(file), sqlite3_errmsg(db));
    }
    QString file;
    sqlite3* db = nullptr;
};

void copyOver(const QString& from, const QString& to)
{
    // QFile::copy refuses to replace an existing file.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        qFatal("cannot copy %s to %s", qPrintable(from), qPrintable(to));
}

} // namespace

void writeView(const QString& file, const QByteArray& table, const QByteArray& select)
{
    QFile::remove(file);
    WritableFile(file).exec("CREATE VIEW " + table + " AS " + select);
}

void writeVirtualTable(const QString& file, const QByteArray& table, const QByteArray& columns)
{
    QFile::remove(file);
    WritableFile db(file);
    db.exec("CREATE VIRTUAL TABLE " + table + " USING fts5(" + columns + ")");
    // One value for each column: "a, b, c" has two commas, which gives 'x', 'x', 'x'.
    db.exec("INSERT INTO " + table + " VALUES (" + QByteArray("'x', ").repeated(columns.count(',')) + "'x')");
}

void execOnFile(const QString& file, const QByteArray& sql) { WritableFile(file).exec(sql); }

void makeWalMode(const QString& file, bool changesInLog, const QByteArray& change)
{
    // Made on a copy, so that the log can be taken while the copy is still open.
    QTemporaryDir work;
    const QString copy = work.filePath(QStringLiteral("table.db"));
    copyOver(file, copy);
    WritableFile db(copy);
    db.exec("PRAGMA journal_mode = WAL");
    // WAL mode is recorded in the database file itself, so the copy carries it without a log.
    // `change` is not run in this case.
    if (!changesInLog)
        return copyOver(copy, file);
    // Stops SQLite from moving the committed change from the log into the main file.
    db.exec("PRAGMA wal_autocheckpoint = 0");
    db.exec(change);
    copyOver(copy, file);
    copyOver(copy + QStringLiteral("-wal"), file + QStringLiteral("-wal"));
}

bool leaveHotJournal(const QString& file, const QByteArray& change)
{
    QTemporaryDir work;
    const QString copy = work.filePath(QStringLiteral("table.db"));
    copyOver(file, copy);
    WritableFile db(copy);
    db.exec("PRAGMA journal_mode = DELETE");
    db.exec("PRAGMA cache_size = 1"); // a large change then reaches the file before it ends
    db.exec("BEGIN");
    db.exec(change);
    // Both files are taken before the transaction ends, while the journal still exists. The
    // rollback afterwards affects only the working copy.
    copyOver(copy, file);
    copyOver(copy + QStringLiteral("-journal"), file + QStringLiteral("-journal"));
    db.exec("ROLLBACK");
    QFile journal(file + QStringLiteral("-journal"));
    // True only if the copied journal can be read and starts with exactly these eight bytes, so
    // callers should check the result.
    return journal.open(QIODevice::ReadOnly) && journal.read(8) == QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
}

} // namespace vantry::testing
