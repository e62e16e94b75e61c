/*
 * Opens an empty in-memory database for a directory and attaches the table files to it as
 * statements name them. The engine itself drives this: prepare reads the missing table's name from
 * the error text, attachTable checks and attaches the file, and the same text is compiled again.
 * Shared connections are found by cleaned path in a registry, which those from ownFor never enter.
 * Failed steps go through stepError, which looks for an unreadable file before it falls back on
 * wording by result code.
 */
#include "data/Connection.h"
#include "data/BlobReader.h"
#include "data/BuildStamp.h"
#include "data/EngineLimits.h"
#include "data/SqlFunctions.h"
#include "data/TableFileCheck.h"
#include "platform/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vantry {
namespace {

// The pointers are weak, so the registry keeps no connection open: the last user closes it. The
// map has no lock, so shared connections are to be made and destroyed on one thread.
QMap<QString, std::weak_ptr<Connection>>& registry()
{
    static QMap<QString, std::weak_ptr<Connection>> connections;
    return connections;
}

QString normalisedDir(const QString& dir)
{
    // Different spellings share one key: with /srv as the working directory, "db/" and "./db" both
    // give /srv/db. Symbolic links are not resolved, so a linked path has a key of its own.
    QString path = QDir::cleanPath(QFileInfo(dir.isEmpty() ? QStringLiteral(".") : dir).absoluteFilePath());
    return path;
}

QString readableMessage(int code, const QString& detail)
{
    if (const QString bound = boundMessage(code); !bound.isEmpty())
        return bound;
    // The low byte is the primary result code. SQLITE_IOERR_READ, for example, is 266, and 266 &
    // 0xFF is 10, SQLITE_IOERR.
    switch (code & 0xFF) {
    case SQLITE_NOTADB: return QStringLiteral("the file is not a database");
    case SQLITE_CORRUPT: return QStringLiteral("the database file is damaged");
    case SQLITE_CANTOPEN: return QStringLiteral("the file cannot be opened");
    case SQLITE_READONLY: return QStringLiteral("the tables are read-only");
    case SQLITE_IOERR: return QStringLiteral("the file cannot be read");
    default: return detail;
    }
}

} // namespace

Error databaseError(int code, const QString& detail, const QString& context)
{
    QString message = readableMessage(code, detail);
    if (!context.isEmpty())
        message = context + QStringLiteral(": ") + message;
    return Error(kind::Database, message);
}

namespace {

// The first of the connection's files that the system cannot read to its end.
QString unreadableFile(sqlite3* db)
{
    for (int i = 0;; ++i) {
        const char* schema = sqlite3_db_name(db, i);
        if (!schema)
            return {};
        // The in-memory main database has no file name, so only attached files are read.
        const char* file = sqlite3_db_filename(db, schema);
        if (!file || !*file)
            continue;
        const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        char buffer[65536];
        off_t at = 0;
        ssize_t n = 0;
        while ((n = ::pread(fd, buffer, sizeof buffer, at)) > 0)
            at += n;
        // Taken before close, which may change errno. The loop ends with 0 at the end of the file
        // or -1 on a failure, and only EIO blames the medium.
        const bool failed = n < 0 && errno == EIO;
        ::close(fd);
        if (failed)
            return QString::fromUtf8(file);
    }
}

} // namespace

Error stepError(sqlite3* db, const QString& context)
{
    const int code = sqlite3_extended_errcode(db);
    if ((code & 0xFF) == SQLITE_CORRUPT || (code & 0xFF) == SQLITE_IOERR)
        if (const QString file = unreadableFile(db); !file.isEmpty())
            return Error(kind::Database, QStringLiteral("%1: %2 cannot be read (an input/output error: the disc may be"
                                                        " damaged or dirty)")
                                             .arg(context, QDir::toNativeSeparators(file)));
    return databaseError(code, QString::fromUtf8(sqlite3_errmsg(db)), context);
}

std::shared_ptr<Connection> Connection::forDirectory(const QString& dir)
{
    const QString key = normalisedDir(dir);
    auto& connections = registry();
    // A key never seen and an entry whose connection has gone both lock to null, and both lead to
    // a new connection.
    if (auto existing = connections.value(key).lock())
        return existing;
    std::shared_ptr<Connection> connection(new Connection(key));
    connections.insert(key, connection);
    return connection;
}

std::unique_ptr<Connection> Connection::ownFor(const QString& dir)
{
    std::unique_ptr<Connection> connection(new Connection(normalisedDir(dir)));
    // Keeps the destructor from removing the registry entry of a shared connection to the same
    // directory.
    connection->shared_ = false;
    return connection;
}

Connection::Connection(QString dir)
    : dir_(std::move(dir)), qtConnectionName_(QStringLiteral("vantry-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // Qt keeps its connections in one process-wide list by name, and adding a name again replaces
    // the earlier one, hence the unique name.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), qtConnectionName_);
    // Read-only carries over to every attached table file: nothing can be written or created.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open()) {
        QString text = db.lastError().text();
        // Qt wants no QSqlDatabase object left on a connection when it is removed, so this one is
        // let go first.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(qtConnectionName_);
        throw Error(kind::Database, QStringLiteral("Cannot open the database engine: ") + text);
    }
    QVariant v = db.driver()->handle();
    // The variant's data is the address of the handle pointer, so the type name is checked before
    // the cast. Qt still owns the handle, and closing it is left to QSqlDatabase.
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        db_ = *static_cast<sqlite3**>(v.data());
    if (!db_)
        throw Error(kind::Database, QStringLiteral("The database engine gave no handle"));
    // A misspelt field name must be an error, never a string.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_exec(db_, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
    bounds_ = std::make_unique<EngineBounds>(db_);
    registerSqlFunctions(db_);
}

Connection::~Connection()
{
    if (shared_)
        registry().remove(dir_);
    bounds_.reset(); // before the handle goes
    {
        // The inner scope ends this object before removeDatabase runs; false keeps the lookup from
        // opening the connection again.
        QSqlDatabase db = QSqlDatabase::database(qtConnectionName_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(qtConnectionName_);
}

QString Connection::tableFile(const QString& table) const
{
    // The upper-case name wins over other spellings. When nothing matches, that path is returned
    // all the same, so that the caller's error can name it. Directories are listed too, so that
    // attachTable can report one as not a file instead of missing.
    const QString wanted = table.toUpper() + QStringLiteral(".DB");
    QDir dir(dir_);
    if (QFileInfo::exists(dir.filePath(wanted)))
        return dir.filePath(wanted);
    // A disc copied with other letter case still works.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& entry : entries)
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return dir.filePath(wanted);
}

void Connection::attachTable(const QString& table)
{
    const QString upper = table.toUpper();
    if (attached_.contains(upper))
        return;
    const QString file = tableFile(upper);
    const QString context = QStringLiteral("Table %1 (%2)").arg(upper, QDir::toNativeSeparators(file));
    QFileInfo info(file);
    if (!info.exists())
        throw Error(kind::Database, context + QStringLiteral(": the file does not exist"));
    if (!info.isFile())
        throw Error(kind::Database, context + QStringLiteral(": not a file"));

    requireNoPendingJournal(info.absoluteFilePath(), context);

    // Numbered by the tables attached so far: t_1, then t_2. A failed check detaches the schema
    // and leaves attached_ as it was, so the next attempt can use the name again.
    const QString schema = QStringLiteral("t_") + QString::number(attached_.size() + 1);
    {
        // The scope destroys this statement before the checks and a possible DETACH. The path is
        // bound as a value; only the generated schema name is joined into the text.
        Statement attach = tryPrepare("ATTACH DATABASE ? AS " + schema.toUtf8());
        if (attach.isNull())
            throw lastError(context);
        // A URI file name so that no character of the path means anything; immutable,
        // so that the engine takes no lock and creates or changes no file beside it.
        attach.bind(1, QStringLiteral("file:%1?mode=ro&immutable=1")
                           .arg(QString::fromLatin1(QUrl::toPercentEncoding(info.absoluteFilePath(), "/"))));
        attach.step(context);
    }

    try {
        requireStoredTable(*this, schema, upper, context);
        requireOneBuild(upper);
    } catch (...) {
        detach(schema);
        throw;
    }
    // Entered only after both checks pass, so a refused table is checked afresh the next time it
    // is named.
    attached_.insert(upper, schema);
}

void Connection::requireOneBuild(const QString& table)
{
    // The first of the three tables to be attached has all three files compared, even if the
    // others are never used. Success is remembered; after a failure the next attach compares them
    // again.
    if (oneBuild_ || (table != QLatin1String("ARTICLE") && table != QLatin1String("AUTHOR") && table != QLatin1String("KEYWORD")))
        return;
    const QString problem =
        mixedBuildProblem({tableFile(QStringLiteral("ARTICLE")), tableFile(QStringLiteral("AUTHOR")), tableFile(QStringLiteral("KEYWORD"))});
    if (!problem.isEmpty())
        throw Error(kind::Database,
                    QStringLiteral("The tables in %1 do not belong together: %2").arg(QDir::toNativeSeparators(dir_), problem));
    oneBuild_ = true;
}

QString Connection::schemaOf(const QString& table)
{
    attachTable(table);
    return attached_.value(table.toUpper());
}

std::unique_ptr<BlobReader> Connection::blobReader(const QString& schema, const QString& table, const QString& column)
{
    return std::unique_ptr<BlobReader>(new BlobReader(db_, schema.toUtf8(), table.toUtf8(), column.toUtf8()));
}

Error Connection::lastError(const QString& context) const
{
    return stepError(db_, context);
}

Statement Connection::tryPrepare(const QByteArray& sql)
{
    sqlite3_stmt* stmt = nullptr;
    // A refusal is not thrown: the error stays on the handle, where lastError can read it before
    // another call replaces it.
    if (sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return {};
    }
    return Statement(stmt);
}

Statement Connection::prepare(const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    // Each attached table costs one attempt: a join of ARTICLE and AUTHOR fails twice and compiles
    // the third time. One call can thus attach seven new tables and still compile on the eighth
    // attempt.
    for (int attempt = 0; attempt < 8; ++attempt) {
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &raw, &tail);
        Statement stmt(raw);
        if (rc == SQLITE_OK) {
            if (stmt.isNull())
                throw Error(kind::Database, QStringLiteral("The statement is empty"));
            // The tail is what follows the first statement. "SELECT 1;" leaves nothing, while a
            // second statement or a comment after the semicolon is refused.
            bool onlyOne = QByteArray(tail).trimmed().isEmpty();
            QByteArray head = stmt.sql().trimmed().left(6).toUpper();
            bool isSelect = head == "SELECT" && stmt.isReadOnly();
            if (!onlyOne || !isSelect)
                throw Error(kind::Database, QStringLiteral("Only one SELECT statement is accepted"));
            return stmt;
        }
        const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
        const QString prefix = QStringLiteral("no such table: ");
        if (message.startsWith(prefix)) {
            QString table = message.mid(prefix.size());
            // A name with a dot already states its schema, and a table already attached would fail
            // the same way again, so neither is retried.
            if (!table.contains(QLatin1Char('.')) && !attached_.contains(table.toUpper())) {
                attachTable(table);
                continue;
            }
            throw Error(kind::Database, QStringLiteral("Table %1 does not exist").arg(table));
        }
        throw databaseError(sqlite3_extended_errcode(db_), message, QStringLiteral("Invalid statement"));
    }
    throw Error(kind::Database, QStringLiteral("Too many tables in one statement"));
}

void Connection::detach(const QString& schema)
{
    const QByteArray detach = "DETACH DATABASE " + schema.toUtf8();
    // The result is dropped because this runs while attachTable handles an exception, and that
    // first error is the one to reach the caller.
    sqlite3_exec(db_, detach.constData(), nullptr, nullptr, nullptr);
}

std::optional<int> Connection::keptCount(const QString& sql) const
{
    // A null QString equals an empty one, so without the null test an empty text would match
    // before any count was kept and give 0.
    if (keptSql_.isNull() || keptSql_ != sql)
        return std::nullopt;
    return keptCount_;
}

void Connection::keepCount(const QString& sql, int count)
{
    // There is one slot, so a new text displaces the last. Only the text is compared, so values
    // bound to parameters are not told apart.
    keptSql_ = sql;
    keptCount_ = count;
}

// A stop ends the step with SQLITE_INTERRUPT, just as the step bound does, so the code alone does
// not tell which of them acted. A later call replaces the earlier condition.
void Connection::stopWhen(std::function<bool()> stop) { bounds_->stopWhen(std::move(stop)); }

} // namespace vantry
