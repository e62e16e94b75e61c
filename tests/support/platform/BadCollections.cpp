/*
 * Builds SQLite table files from raw values, spoils finished files in several ways, and runs the
 * test program again as a child process. truncateToHalf and the two page-damaging functions read a
 * whole file into memory, change the bytes and write them back, so the file must be complete and
 * closed by then. The order in which tables and indexes were created matters, because
 * damageMiddleTablePage finds its target from their root pages. Failed reads and writes of file
 * content end the process through qFatal, while scans and child runs report through their results.
 * A child gets its settings through environment variables, which isChildTest and childValue read
 * on the other side.
 */
#include "BadCollections.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantry::testing {
namespace {

constexpr int NobodyId = 65534;

// Must be called while `db` is still open, because the message text belongs to the connection.
// qFatal ends the process, so callers need no cleanup after it.
[[noreturn]] void die(const char* what, const QString& file, sqlite3* db = nullptr)
{
    qFatal("%s %s: %s", what, qPrintable(file), db ? sqlite3_errmsg(db) : "");
}

void execOrDie(sqlite3* db, const QByteArray& sql, const QString& file)
{
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        die("cannot write bad table", file, db);
}

// Parameter indexes start at 1. The null test comes before the type switch, so a null value
// becomes NULL whatever its type. Types without a case of their own are stored as their text form:
// a bool true goes in as the text "true".
void bind(sqlite3_stmt* stmt, int index, const QVariant& value)
{
    if (value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(stmt, index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once. `bytes` is gone at the end of this
        // case, long before the statement is stepped.
        sqlite3_bind_text(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

QByteArray readFile(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file));
    return f.readAll();
}

void writeFile(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file));
}

// Runs one single-value query on a read-only connection; -1 on failure.
qint64 singleValue(sqlite3* db, const QByteArray& sql)
{
    // Stays null if the prepare fails, which sqlite3_finalize accepts. A min() over no rows still
    // yields one row holding NULL, and that reads as 0, so 0 means "none found" and -1 means
    // "query failed".
    sqlite3_stmt* stmt = nullptr;
    qint64 value = -1;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return value;
}

} // namespace

void writeRawTable(const QString& file, const QByteArray& createSql, const QList<QVariantList>& rows,
                   const QList<QByteArray>& afterRows)
{
    // An old file would already hold the table and make CREATE TABLE fail.
    QFile::remove(file);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK)
        die("cannot create bad table", file, db);
    // Keeps SQLite from putting a journal file beside the table. It also gives up rollback, which
    // is acceptable here because a failure ends the process anyway.
    execOrDie(db, "PRAGMA journal_mode = OFF", file);
    execOrDie(db, createSql, file);
    // One transaction around all the inserts avoids a commit for each row.
    execOrDie(db, "BEGIN", file);
    if (!rows.isEmpty()) {
        // Takes the table name from the third space-separated word and cuts it at a bracket:
        // "CREATE TABLE T(a, b)" gives "T(a," and then "T". `createSql` must therefore use single
        // spaces and a name without spaces.
        QByteArray insert = "INSERT INTO " + createSql.split(' ').value(2).split('(').first() + " VALUES (";
        // The first row fixes the number of placeholders: three values give "(?, ?, ?)". As the
        // insert names no columns, that number must match the table's columns or the prepare
        // fails.
        for (qsizetype c = 0; c < rows.first().size(); ++c)
            insert += c == 0 ? "?" : ", ?";
        insert += ')';
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, insert.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            die("cannot prepare insert into", file, db);
        for (const QVariantList& row : rows) {
            for (qsizetype c = 0; c < row.size(); ++c)
                bind(stmt, int(c + 1), row[c]);
            if (sqlite3_step(stmt) != SQLITE_DONE)
                die("cannot insert into", file, db);
            // A reset alone keeps the old bindings. Clearing them as well makes a row shorter than
            // the first end in NULLs instead of repeating values from the row before.
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
        sqlite3_finalize(stmt);
    }
    execOrDie(db, "COMMIT", file);
    // Runs after the commit, so the table's pages are already allocated when an index asks for its
    // own.
    for (const QByteArray& sql : afterRows)
        execOrDie(db, sql, file);
    sqlite3_close(db);
}

void makeZeroBytes(const QString& file) { writeFile(file, {}); }

void truncateToHalf(const QString& file)
{
    const QByteArray bytes = readFile(file);
    // The division rounds down: 4097 bytes leave 2048. The kept half is unchanged, so a database
    // header in it still describes the longer file.
    writeFile(file, bytes.left(bytes.size() / 2));
}

void fillWithRandomBytes(const QString& file, int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(20240611); // the same bytes on every run
    for (char& b : bytes)
        b = char(generator.bounded(256));
    writeFile(file, bytes);
}

void makeDirectoryInstead(const QString& file)
{
    // mkpath cannot create a directory where a file of that name exists.
    QFile::remove(file);
    if (!QDir().mkpath(file))
        qFatal("cannot make directory %s", qPrintable(file));
    writeFile(QDir(file).filePath(QStringLiteral("inside")), "not a table");
}

namespace {

// The page size in a database file's header (1 stands for 65536).
int pageSizeOf(const QByteArray& bytes)
{
    // The size is stored high byte first: 0x10 0x00 gives 4096. The casts to uchar keep bytes
    // above 0x7F from turning negative. Callers first check for 100 bytes, the length of the
    // header, so both indexes exist.
    const int size = (uchar(bytes[16]) << 8) | uchar(bytes[17]);
    return size == 1 ? 65536 : size;
}

} // namespace

int damageMiddleTablePage(const QString& file)
{
    QByteArray bytes = readFile(file);
    if (bytes.size() < 100)
        return 0;
    const int pageSize = pageSizeOf(bytes);
    const int pages = int(bytes.size() / pageSize);

    // The table's pages run from its root up to the first index page.
    sqlite3* db = nullptr;
    // Fallbacks for when the file cannot be opened as a database: page 1 holds the schema, so the
    // first table normally starts at page 2, and without an index the table is taken to reach the
    // last page.
    int tableRoot = 2;
    int firstIndexRoot = pages + 1;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        tableRoot = int(singleValue(db, "SELECT min(rootpage) FROM sqlite_master WHERE type = 'table'"));
        const qint64 index = singleValue(db, "SELECT min(rootpage) FROM sqlite_master WHERE type = 'index'");
        if (index > 0)
            firstIndexRoot = int(index);
    }
    sqlite3_close(db);
    // With fewer than eight pages in the range, the middle would lie too close to the root or the
    // end, so nothing is changed.
    if (firstIndexRoot - tableRoot < 8)
        return 0;
    // With a table root of 2 and a first index root of 31, page 16 is chosen. Pages count from 1,
    // so at 4096 bytes a page it starts at offset 15 * 4096 = 61440. The filler 0xA5 is no valid
    // b-tree page type, so SQLite rejects the page when a scan reaches it.
    const int page = (tableRoot + firstIndexRoot) / 2;
    bytes.replace(qsizetype(page - 1) * pageSize, pageSize, QByteArray(pageSize, char(0xA5)));
    writeFile(file, bytes);
    return page;
}

int damageOverflowChain(const QString& file, char marker)
{
    QByteArray bytes = readFile(file);
    if (bytes.size() < 100)
        return 0;
    const int pageSize = pageSizeOf(bytes);
    const QByteArray full(pageSize - 4, marker);
    // An overflow page starts with the four-byte number of the next page, and the rest is content.
    // The search starts at the second page and looks for one whose content is `marker` throughout,
    // so the text must fill at least one whole overflow page. A match at offset 8192 with
    // 4096-byte pages is page 3.
    for (qsizetype start = pageSize; start + pageSize <= bytes.size(); start += pageSize) {
        if (bytes.mid(start + 4, pageSize - 4) != full)
            continue;
        // The next page of the chain now lies far beyond the end of the file.
        bytes.replace(start, 4, QByteArray(4, char(0x7F)));
        writeFile(file, bytes);
        return int(start / pageSize) + 1;
    }
    return 0;
}

bool fullScanFailsButFirstRowsRead(const QString& file, const QString& table)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite can hand out a connection even when opening fails, and it still has to be closed.
        sqlite3_close(db);
        return false;
    }
    auto rowsRead = [&](const QByteArray& sql, bool* failed) {
        sqlite3_stmt* stmt = nullptr;
        int rows = 0;
        int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
        // Setting rc back to SQLITE_OK after each row keeps the loop going. It ends with
        // SQLITE_DONE after a complete scan or with an error code, and a failed prepare skips it,
        // so anything but SQLITE_DONE counts as failure.
        while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            ++rows;
            rc = SQLITE_OK;
        }
        *failed = rc != SQLITE_DONE;
        sqlite3_finalize(stmt);
        return rows;
    };
    bool firstFailed = true, fullFailed = false;
    const int first = rowsRead("SELECT * FROM " + table.toUtf8() + " LIMIT 3", &firstFailed);
    rowsRead("SELECT * FROM " + table.toUtf8(), &fullFailed);
    sqlite3_close(db);
    // A table with fewer than three rows gives false even if it is damaged, because the short read
    // must deliver exactly three.
    return first == 3 && !firstFailed && fullFailed;
}

QMap<QString, QByteArray> snapshotTree(const QString& dir)
{
    QMap<QString, QByteArray> entries;
    const QDir base(dir);
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        // lstat describes a symbolic link itself, not its target. An entry that has vanished since
        // it was listed is left out.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        // The mode is octal and includes the file type: a plain file with rw-r--r-- starts with
        // "100644". Size and modification time follow, so rewriting a file with the same content
        // can still show up as a change.
        QByteArray value = QByteArray::number(st.st_mode, 8) + ' ' + QByteArray::number(qint64(st.st_size)) + ' '
                           + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.'
                           + QByteArray::number(qint64(st.st_mtim.tv_nsec));
        if (S_ISREG(st.st_mode)) {
            QFile f(path);
            value += ' ';
            value += f.open(QIODevice::ReadOnly)
                         ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex()
                         : QByteArray("unreadable");
        }
        entries.insert(base.relativeFilePath(path), value);
    }
    return entries;
}

int runChildTest(const QString& functionWithTag, const QProcessEnvironment& environment, bool asOtherUser,
                 QString* output, int timeLimitMs)
{
    // Clearing the supplementary groups matters as much as changing the ids, since the child would
    // otherwise keep the access those groups give.
    const QStringList asNobody{QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(NobodyId),
                               QStringLiteral("--regid=%1").arg(NobodyId), QStringLiteral("--clear-groups")};
    return runChildTestUnder(asOtherUser ? asNobody : QStringList(), functionWithTag, environment, asOtherUser,
                             output, timeLimitMs);
}

int runChildTestUnder(const QStringList& command, const QString& functionWithTag,
                      const QProcessEnvironment& environment, bool asOtherUser, QString* output, int timeLimitMs)
{
    // Later entries win: the caller's values replace inherited ones, and the fixed settings below
    // replace both.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : environment.keys())
        env.insert(key, environment.value(key));
    env.insert(QStringLiteral("VANTRY_CHILD_TEST"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    // The inherited HOME belongs to the parent's user, and the child may not be able to write
    // there.
    if (asOtherUser)
        env.insert(QStringLiteral("HOME"), QDir::tempPath());

    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QString self = QCoreApplication::applicationFilePath();
    // The prefix program comes first and this program becomes its argument: {"setpriv",
    // "--clear-groups"} runs as "setpriv --clear-groups <self> <function>".
    if (!command.isEmpty())
        child.start(command.first(), command.mid(1) + QStringList{self, functionWithTag});
    else
        child.start(self, {functionWithTag});
    if (!child.waitForStarted(10000)) {
        if (output)
            *output = child.errorString();
        return -1;
    }
    // The result is kept because a child killed for running too long must still give -1. The
    // second wait lets the killed process finish before its output is read.
    const bool ended = child.waitForFinished(timeLimitMs);
    if (!ended)
        child.kill();
    child.waitForFinished(5000);
    if (output)
        *output = QString::fromLocal8Bit(child.readAll());
    // A crashed child has no meaningful exit code, so it is reported as -1 too.
    if (!ended || child.exitStatus() != QProcess::NormalExit)
        return -1;
    return child.exitCode();
}

bool isChildTest() { return qEnvironmentVariableIsSet("VANTRY_CHILD_TEST"); }

QString childValue(const char* name) { return qEnvironmentVariable(name); }

void openForOtherUsers(const QString& path)
{
    QString dir = QFileInfo(path).absoluteFilePath();
    while (!dir.isEmpty() && dir != QLatin1String("/")) {
        struct stat st {};
        // 07777 keeps the permission and special bits without the file type, and 0055 adds read
        // and search for group and others: 0700 becomes 0755. A `path` that is itself a file keeps
        // its mode, and only its directories are opened.
        if (::stat(QFile::encodeName(dir).constData(), &st) == 0 && S_ISDIR(st.st_mode))
            ::chmod(QFile::encodeName(dir).constData(), (st.st_mode & 07777) | 0055);
        dir = QFileInfo(dir).absolutePath();
        if (dir == QFileInfo(dir).absolutePath() && dir == QLatin1String("/"))
            break;
    }
}

void giveToNobody(const QString& path)
{
    // The iterator below does not return `path` itself, so it is changed here first. lchown
    // changes a symbolic link rather than its target, which keeps files outside the tree
    // untouched.
    if (::lchown(QFile::encodeName(path).constData(), NobodyId, NobodyId) != 0)
        qFatal("cannot give %s to nobody", qPrintable(path));
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ::lchown(QFile::encodeName(it.next()).constData(), NobodyId, NobodyId);
}

void boundEveryTestFunction(int milliseconds)
{
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(milliseconds));
}

} // namespace vantry::testing
