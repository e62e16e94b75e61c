/*
 * Builds a SQLite table file under a temporary name and gives it its final name only when it is
 * complete. The constructor opens the .part file and begins one transaction, prepare and insert
 * fill it, and commit ends the transaction, closes, syncs and renames the file. If the rename is
 * not reached, the destructor removes the temporary file and a table already under the final name
 * stays as it was.
 */
#include "data/TableFileWriter.h"
#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vantry {

TableFileWriter::TableFileWriter(const QString& dir, const QString& table, const QString& startFrom)
    : final_(QDir(dir).filePath(table + QStringLiteral(".DB"))), temp_(final_ + QStringLiteral(".part"))
{
    // A leftover must go first: QFile::copy does not overwrite, and SQLite would open the old
    // content and add to it.
    QFile::remove(temp_);
    if (!startFrom.isEmpty() && !QFile::copy(startFrom, temp_))
        throw Error(kind::File, QStringLiteral("Cannot create %1").arg(QDir::toNativeSeparators(temp_)));
    if (sqlite3_open_v2(QFile::encodeName(temp_).constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        // SQLite may hand back a handle even when opening fails; its message must be read before
        // it is closed.
        const QString detail = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
        closeDatabase();
        throw Error(kind::File, QStringLiteral("Cannot create %1: %2").arg(QDir::toNativeSeparators(final_), detail));
    }
    // Both settings come before BEGIN, as SQLite does not change them inside a transaction. A
    // half-written file is thrown away, so no journal is needed, and commit does the syncing
    // itself.
    exec("PRAGMA journal_mode = OFF");
    exec("PRAGMA synchronous = OFF");
    exec("BEGIN");
}

TableFileWriter::~TableFileWriter()
{
    closeDatabase();
    if (!committed_)
        QFile::remove(temp_);
}

void TableFileWriter::closeDatabase()
{
    // Closes once the last statement is finalized, should one still be open.
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void TableFileWriter::exec(const QByteArray& sql)
{
    if (sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QStringLiteral("Cannot write"));
}

bool TableFileWriter::tryExec(const char* sql)
{
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

Statement TableFileWriter::prepare(const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail(QStringLiteral("Cannot write"));
    }
    return Statement(stmt);
}

void TableFileWriter::insert(Statement& stmt)
{
    try {
        stmt.step({});
    } catch (const Error&) {
        fail(QStringLiteral("Cannot write")); // the engine still holds the reason
    }
    stmt.reset();
    // Without this, a parameter left unbound for the next row would repeat this row's value
    // instead of being NULL.
    stmt.clearBindings();
}

void TableFileWriter::commit()
{
    exec("COMMIT");
    // From here db_ is null, so the errors below take their reason from errno and not from the
    // engine.
    closeDatabase();
    // On the disc before its name is: a crash never leaves a named table short of its pages.
    if (!syncPath(temp_))
        throw Error(kind::File, QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(temp_), QString::fromLocal8Bit(std::strerror(errno))));
    // Replaces an existing table in one step: a reader opening the name finds the old file or the
    // new one.
    if (::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(final_).constData()) != 0)
        throw Error(kind::File, QStringLiteral("Cannot create file %1: %2").arg(QDir::toNativeSeparators(final_), QString::fromLocal8Bit(std::strerror(errno))));
    // Set before the directory is synced, because the temporary name is already gone; if that sync
    // fails, the error is raised with the new table in place.
    committed_ = true;
    // The rename is an entry in the directory, so the directory needs a sync of its own.
    if (!syncPath(QFileInfo(final_).absolutePath()))
        throw Error(kind::File, QStringLiteral("Cannot write the directory of %1: %2").arg(QDir::toNativeSeparators(final_), QString::fromLocal8Bit(std::strerror(errno))));
}

bool syncPath(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    // Kept because close may overwrite errno, which commit puts in its message.
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

void TableFileWriter::fail(const QString& what)
{
    const QString detail = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
    throw Error(kind::File, QStringLiteral("%1 %2: %3").arg(what, QDir::toNativeSeparators(final_), detail));
}

} // namespace vantry
