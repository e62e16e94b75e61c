/*
 * Builds one cache file of derived tables for a collection and later attaches that file read-only
 * to a connection. The state of the collection's table files is folded into one identity text,
 * whose digest names the cache file and whose full text is stored inside it as a stamp. The
 * writing side reads through a connection of its own, fills the ranks, counts, author names and
 * keyword tables, then writes the stamp and commits only if the identity still holds. The reading
 * side derives the same name from the same files and accepts the file only when the stamp equals
 * the identity. A background thread can run the writing, with one shared flag to end it early.
 */
#include "data/SideTableCache.h"
#include "data/SideTableStamp.h"
#include "data/ArticleRankTable.h"
#include "data/ArticleCountTable.h"
#include "data/Connection.h"
#include "data/DistinctTexts.h"
#include "data/KeywordListTable.h"
#include "data/KeywordPostingTable.h"
#include "data/Statement.h"
#include "data/TableFileWriter.h"
#include "platform/Error.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QtEndian>

#include <pthread.h>
#include <sched.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

namespace vantry {
namespace {

// Bump when what the cache holds changes: files of an older form are then written anew.
constexpr int CacheFormat = 5;

// One line of text that changes when the file is replaced, resized, touched or written by the
// engine. Empty means that there is no regular file to describe, and collectionIdentity tells a
// missing table by that.
QString fileIdentity(const QString& file)
{
    struct stat st {};
    // stat follows symbolic links, so a link to a table file is described by its target, as the
    // canonical path below is. A directory of that name counts as no file.
    if (::stat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    const std::optional<QByteArray> head = tableFileHeader(file);
    // The change counter is a four-byte big-endian number at byte 24 of the header of an SQLite
    // file. A file whose header cannot be read gets 0 here and still has an identity, made of its
    // path and stat fields.
    const quint32 counter = head ? qFromBigEndian<quint32>(head->constData() + 24) : 0;
    return QStringLiteral("%1 dev %2 ino %3 size %4 changed %5.%6 counter %7")
        .arg(QFileInfo(file).canonicalFilePath())
        .arg(qulonglong(st.st_dev))
        .arg(qulonglong(st.st_ino))
        .arg(qlonglong(st.st_size))
        .arg(qlonglong(st.st_mtim.tv_sec))
        .arg(qlonglong(st.st_mtim.tv_nsec))
        .arg(counter);
}

// Lowest priority for the calling thread: the window's thread is never held back by it.
void lowerThisThread()
{
    // SCHED_IDLE accepts no static priority but 0. The result is not looked at: if the call is
    // refused, the thread does the same work at the scheduling it had.
    sched_param none{};
    none.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
}

// The number of articles of each type and issue, in fields declared as ARTICLE
// declares them, so that a condition compares each pair as it does the articles.
void writeArticleCounts(TableFileWriter& target, Connection& collection, qint64 articleVersion)
{
    const QString schema = collection.schemaOf(QStringLiteral("ARTICLE"));
    QString typeDeclared, issueDeclared;
    {
        // If the fields cannot be listed, both types stay empty and the count table's columns are
        // declared without a type.
        Statement fields = collection.tryPrepare(QStringLiteral("SELECT name, type FROM pragma_table_info('ARTICLE', '%1')").arg(schema).toUtf8());
        while (!fields.isNull() && fields.step(QStringLiteral("Reading the fields of table ARTICLE"))) {
            if (fields.text(0).compare(QLatin1String("Article Type"), Qt::CaseInsensitive) == 0)
                typeDeclared = fields.text(1);
            else if (fields.text(0).compare(QLatin1String("Issue #"), Qt::CaseInsensitive) == 0)
                issueDeclared = fields.text(1);
        }
    }
    // Gives the type with a leading space, ready to follow a column name, or nothing. The type is
    // put into the CREATE statement as text, so the pattern decides what may get there:
    // "VARCHAR(20)" becomes " VARCHAR(20)", while "DOUBLE PRECISION" has a second word and is
    // dropped.
    const auto declared = [](const QString& type) {
        // Only the plain type names: anything else is left without a type, as a field of none.
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z]+( ?\\([0-9, ]*\\))?$"));
        return plain.match(type).hasMatch() ? QLatin1Char(' ') + type : QString();
    };
    const QByteArray counts(kArticleCountTable), stamp(kArticleCountStampTable);
    target.exec("CREATE TABLE " + counts + " (\"Article Type\"" + declared(typeDeclared).toUtf8() + ", \"Issue #\""
                + declared(issueDeclared).toUtf8() + ", \"Articles\" INTEGER)");
    Statement groups = collection.prepare(QStringLiteral(
        "SELECT ARTICLE.\"Article Type\", ARTICLE.\"Issue #\", count(*) FROM ARTICLE GROUP BY ARTICLE.\"Article Type\", ARTICLE.\"Issue #\""));
    Statement insert = target.prepare(("INSERT INTO " + counts + " VALUES (?, ?, ?)").constData());
    while (groups.step(QStringLiteral("Counting the articles"))) {
        // Each value is bound by the type it is stored with, not by the column's declared type, so
        // a number kept as text stays text on the way. Result columns count from 0 and parameters
        // from 1, hence c + 1.
        for (int c = 0; c < 2; ++c) {
            switch (groups.type(c)) {
            case Statement::Type::Integer: insert.bind(c + 1, groups.integer(c)); break;
            case Statement::Type::Real: insert.bindReal(c + 1, groups.real(c)); break;
            case Statement::Type::Text: insert.bindUtf8(c + 1, groups.bytes(c)); break;
            case Statement::Type::Blob: insert.bindBlob(c + 1, groups.bytes(c)); break;
            case Statement::Type::Null: break; // a cleared binding is NULL
            }
        }
        insert.bind(3, groups.integer(2));
        target.insert(insert);
    }
    // The stamp carries the version of the ARTICLE file that the caller read before the counting
    // began, by which a reader can tell which state was counted.
    target.exec("CREATE TABLE " + stamp + " (\"Article File Version\" INTEGER, \"Article Order\" INTEGER)");
    Statement row = target.prepare(("INSERT INTO " + stamp + " VALUES (?, 0)").constData());
    row.bind(1, articleVersion);
    target.insert(row);
}

// The query dialog's keyword list as it reads it from the keyword rows: each keyword
// once without regard to case, the first form met, sorted.
void writeKeywordList(TableFileWriter& target, Connection& collection, const std::function<bool()>& stopped)
{
    // Two filters in a row: `seen` drops keywords whose bytes are exactly those of an earlier row,
    // and only a new byte form is decoded to text and handed to DistinctTexts. A keyword that
    // stands on a thousand rows is thus decoded once.
    DistinctTexts keywords;
    QSet<QByteArray> seen;
    qint64 rows = 0;
    Statement read = collection.prepare(QStringLiteral("SELECT KEYWORD.\"Keyword\" FROM KEYWORD"));
    while (read.step(QStringLiteral("Reading table KEYWORD"))) {
        // The stop is asked on rows 4096, 8192 and so on, to keep its cost off the other rows. It
        // leaves by an exception, which writeSideTableCache tells from a real error by asking
        // `stopped` again.
        if (++rows % 4096 == 0 && stopped && stopped())
            throw Error(kind::Database, QStringLiteral("Stopped"));
        const QByteArrayView bytes = read.bytes(0);
        // fromRawData wraps the row's bytes without copying them, which will do for a lookup. The
        // insert takes a real copy, because the engine's buffer is valid only until the next step.
        if (!seen.contains(QByteArray::fromRawData(bytes.data(), bytes.size()))) {
            seen.insert(bytes.toByteArray());
            keywords.add(read.text(0));
        }
    }
    const QByteArray list(kKeywordListTable), stamp(kKeywordListStampTable);
    target.exec("CREATE TABLE " + list + " (\"Keyword\" TEXT)");
    Statement insert = target.prepare(("INSERT INTO " + list + " VALUES (?)").constData());
    for (const QString& keyword : keywords.sorted()) {
        insert.bind(1, keyword);
        target.insert(insert);
    }
    target.exec("CREATE TABLE " + stamp + " (\"File Version\" INTEGER, \"Last Row\" INTEGER)");
    target.exec("INSERT INTO " + stamp + " VALUES (0, " + QByteArray::number(rows) + ")");
}

// Each distinct keyword's articles in the article order ("Issue #", "Page Number",
// "Article ID"), as the tool stores them; only where "Article ID" is the table's
// own row number, by which the program then reads each article.
void writeKeywordPostings(TableFileWriter& target, Connection& collection, const std::function<bool()>& stopped)
{
    // Works in three passes: the articles in their order give each one a place, the keyword rows
    // are gathered by keyword as lists of places, and each list is packed into one blob. No table
    // is created before the first two have succeeded, so an early return leaves no empty posting
    // table behind.
    const QString schema = collection.schemaOf(QStringLiteral("ARTICLE"));
    bool idIsRowNumber = false;
    {
        Statement fields = collection.tryPrepare(
            QStringLiteral("SELECT name, type, pk FROM pragma_table_info('ARTICLE', '%1')").arg(schema).toUtf8());
        int keys = 0;
        while (!fields.isNull() && fields.step(QStringLiteral("Reading the fields of table ARTICLE"))) {
            // pk is 0 for a field outside the primary key and its position, from 1, for a field
            // within it.
            if (fields.integer(2) > 0) {
                ++keys;
                idIsRowNumber = fields.text(0).compare(QLatin1String("Article ID"), Qt::CaseInsensitive) == 0
                                && fields.text(1).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
            }
        }
        // SQLite makes a field the row number only when it is the sole key field and declared
        // exactly INTEGER. A key of "Issue #" and "Article ID" counts two fields and fails here,
        // as does a key declared INT.
        idIsRowNumber = idIsRowNumber && keys == 1;
    }
    if (!idIsRowNumber)
        return;
    const auto checkStop = [&](qint64 row) {
        if (row % 4096 == 0 && stopped && stopped())
            throw Error(kind::Database, QStringLiteral("Stopped"));
    };
    // The two tables are inverse to each other: placeOf leads from an id to its place in the
    // article order, idAt from a place back to the id. If the order is 7, 3, 5, idAt is {7, 3, 5}
    // and placeOf, once sorted, is {(3,1), (5,2), (7,0)}.
    std::vector<std::pair<qint64, quint32>> placeOf; // by id
    std::vector<quint32> idAt;
    {
        Statement order = collection.prepare(QStringLiteral(
            "SELECT ARTICLE.\"Article ID\" FROM ARTICLE ORDER BY ARTICLE.\"Issue #\", ARTICLE.\"Page Number\", ARTICLE.\"Article ID\""));
        while (order.step(QStringLiteral("Reading table ARTICLE"))) {
            checkStop(qint64(idAt.size()) + 1);
            const qint64 id = order.integer(0);
            // Ids and places are kept in 32 bits; a negative or larger id would be cut to that of
            // another article.
            if (id < 0 || id > qint64(UINT32_MAX) || idAt.size() >= UINT32_MAX)
                return; // beyond what the postings hold
            placeOf.push_back({id, quint32(idAt.size())});
            idAt.push_back(quint32(id));
        }
    }
    // Sorting by id is what the binary search over the keyword rows needs; the rows were added in
    // article order.
    std::sort(placeOf.begin(), placeOf.end());
    // Each keyword as it is bound, with the places of its articles; a keyword row
    // whose article is missing joins nothing, as in the statement.
    QHash<QByteArray, std::vector<quint32>> placesOf;
    qint64 lastRow = 0;
    {
        Statement rows = collection.prepare(QStringLiteral("SELECT KEYWORD.\"Article ID\", KEYWORD.\"Keyword\", KEYWORD.rowid FROM KEYWORD"));
        qint64 read = 0;
        while (rows.step(QStringLiteral("Reading table KEYWORD"))) {
            checkStop(++read);
            // Taken before the rows that join nothing are skipped, so the stamp holds the highest
            // row number of the whole table, not of the rows used.
            lastRow = std::max(lastRow, rows.integer(2));
            if (rows.type(0) != Statement::Type::Integer || rows.type(1) != Statement::Type::Text)
                continue; // joins no article as the tool writes its keywords: the postings are not for this table
            // Place 0 is the lowest there is, so the search lands on the first pair with this id
            // or, when the id is missing, on the next higher one; hence the comparison of the id
            // that follows.
            const auto at = std::lower_bound(placeOf.begin(), placeOf.end(), std::pair<qint64, quint32>(rows.integer(0), 0));
            if (at != placeOf.end() && at->first == rows.integer(0))
                placesOf[rows.bytes(1).toByteArray()].push_back(at->second);
        }
    }
    const QByteArray table(kKeywordPostingTable), stampTable(kKeywordPostingStampTable);
    target.exec("CREATE TABLE " + table + " (\"Keyword\" TEXT, \"Articles\" BLOB)");
    {
        Statement insert = target.prepare(("INSERT INTO " + table + " VALUES (?, ?)").constData());
        std::vector<Posting> postings;
        for (auto it = placesOf.begin(); it != placesOf.end(); ++it) {
            std::vector<quint32>& places = it.value();
            // Places arrive in the order of the keyword rows, and a keyword given twice to one
            // article arrives twice. In the example of ids 7, 3, 5, a keyword on articles 5, 7 and
            // 5 gathers 2, 0, 2, which becomes 0, 2 and the postings (0,7), (2,5).
            std::sort(places.begin(), places.end());
            places.erase(std::unique(places.begin(), places.end()), places.end());
            postings.clear();
            for (const quint32 place : places)
                postings.push_back({place, idAt[place]});
            insert.bindUtf8(1, it.key());
            insert.bindBlob(2, packPostings(postings));
            target.insert(insert);
        }
    }
    // The hash hands out the keywords in no particular order, so finding one needs this index.
    // Making it after the rows builds it once instead of updating it at each insert.
    target.exec("CREATE INDEX " + table + "_KEYWORD ON " + table + " (\"Keyword\")");
    target.exec("CREATE TABLE " + stampTable
                + " (\"Keyword File Version\" INTEGER, \"Keyword Last Row\" INTEGER, \"Article File Version\" INTEGER,"
                  " \"Article Order\" INTEGER, \"Articles\" INTEGER)");
    // Row number and article count come from the same two passes as the postings, so they describe
    // what was really read.
    target.exec("INSERT INTO " + stampTable + " VALUES (0, " + QByteArray::number(lastRow) + ", 0, 0, "
                + QByteArray::number(qint64(idAt.size())) + ")");
}

// The authors' rows, ids and names as the table holds them, in key order.
void writeAuthorNames(TableFileWriter& target, Connection& collection, const std::function<bool()>& stopped)
{
    QString idColumn, nameColumn;
    {
        collection.attachTable(QStringLiteral("AUTHOR"));
        // Prepared for its column names alone and never stepped, so no row is read here.
        const Statement whole = collection.prepare(QStringLiteral("SELECT * FROM \"AUTHOR\""));
        for (int c = 0; c < whole.columnCount(); ++c) {
            if (whole.columnName(c).compare(QLatin1String("AUTHOR ID"), Qt::CaseInsensitive) == 0)
                idColumn = whole.columnName(c);
            else if (whole.columnName(c).compare(QLatin1String("NAME"), Qt::CaseInsensitive) == 0)
                nameColumn = whole.columnName(c);
        }
    }
    // Without both fields no author table is made, and the rest of the cache file is still
    // written.
    if (idColumn.isEmpty() || nameColumn.isEmpty())
        return; // start-up reports the table as it is
    // The name comes from the table itself, so a quote within it is doubled to keep it one
    // identifier: A"B becomes "A""B".
    const auto quoted = [](QString name) { return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); };
    Statement rows = collection.tryPrepare(QStringLiteral("SELECT rowid, %1, %2 FROM \"AUTHOR\" ORDER BY rowid")
                                               .arg(quoted(idColumn), quoted(nameColumn))
                                               .toUtf8());
    if (rows.isNull())
        return;
    const QByteArray table(kAuthorNameTable);
    // The last two columns have no declared type, so SQLite converts nothing put into them and the
    // values keep the type bound below.
    target.exec("CREATE TABLE " + table + " (\"Row\" INTEGER, \"AUTHOR ID\", \"NAME\")");
    Statement insert = target.prepare(("INSERT INTO " + table + " VALUES (?, ?, ?)").constData());
    qint64 read = 0;
    while (rows.step(QStringLiteral("Reading table AUTHOR"))) {
        if (++read % 4096 == 0 && stopped && stopped())
            throw Error(kind::Database, QStringLiteral("Stopped"));
        insert.bind(1, rows.integer(0));
        for (int c = 1; c < 3; ++c) {
            switch (rows.type(c)) {
            case Statement::Type::Integer: insert.bind(c + 1, rows.integer(c)); break;
            case Statement::Type::Real: insert.bindReal(c + 1, rows.real(c)); break;
            case Statement::Type::Text: insert.bindUtf8(c + 1, rows.bytes(c)); break;
            case Statement::Type::Blob: insert.bindBlob(c + 1, rows.bytes(c)); break;
            case Statement::Type::Null: break;
            }
        }
        target.insert(insert);
    }
}

// Every column's ranks read back whole.
bool cachedRanksWhole(const QString& file, const QString& identity, const AuthorList& authors)
{
    // One column that does not read back is enough to have the whole file written anew.
    for (const RankedColumn column : RankedColumns)
        if (!readCachedRanks(file, identity, column, authors))
            return false;
    return true;
}

} // namespace

// Four lines of text: the cache format with the engine's version, then one for each table. Since
// the file name is derived from it, a change in any of them leads to another cache file instead of
// an update of the old one.
QString collectionIdentity(const QString& dir)
{
    QStringList parts{QStringLiteral("vantry side tables %1, engine %2").arg(CacheFormat).arg(QString::fromLatin1(sqlite3_libversion()))};
    const QStringList entries = QDir(dir).entryList(QDir::Files);
    for (const char* name : {"ARTICLE.DB", "AUTHOR.DB", "KEYWORD.DB"}) {
        // A disc copied with other letter case still works.
        QString file = QString::fromLatin1(name);
        // The first entry that matches without regard to case is taken. If none does, the capital
        // form stays and fileIdentity finds no file under it.
        for (const QString& entry : entries)
            if (entry.compare(file, Qt::CaseInsensitive) == 0) {
                file = entry;
                break;
            }
        const QString identity = fileIdentity(QDir(dir).filePath(file));
        if (identity.isEmpty() && QLatin1String(name) != QLatin1String("KEYWORD.DB"))
            return {};
        // The absence is written down as a line of its own, so a keyword table added later changes
        // the identity and the older cache file is no longer found.
        parts.append(identity.isEmpty() ? QStringLiteral("no KEYWORD.DB") : identity);
        continue;
        parts.append(identity);
    }
    return parts.join(QLatin1Char('\n'));
}

QString sideTableCacheDir()
{
    // The fallback serves when Qt can name no cache location.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::home().filePath(QStringLiteral(".cache"));
    return QDir(base).filePath(QStringLiteral("vantry"));
}

QString sideTableCacheFile(const QString& identity)
{
    // 32 hex digits keep 128 bits of the digest, a fixed length without characters special to a
    // path or to SQL. The name alone is not taken as proof: cachedSideTables compares the full
    // identity in the file.
    const QByteArray digest = QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QDir(sideTableCacheDir()).filePath(QString::fromLatin1(digest) + QStringLiteral(".DB"));
}

void trimSideTableCache(const QString& keep, qint64 maxBytes)
{
    QDir dir(sideTableCacheDir());
    // Least recently used last.
    QFileInfoList files = dir.entryInfoList({QStringLiteral("*.DB"), QStringLiteral("*.DB.part")}, QDir::Files, QDir::Time);
    const QFileInfo kept(keep);
    // The kept file is counted first although it is never deleted, so a large one leaves less room
    // for the others. A path that does not exist counts as 0.
    qint64 total = kept.exists() ? kept.size() : 0;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QFileInfo& info : files) {
        // A half-written file of a writer that never finished (one still writing is younger than a day).
        if (info.fileName().endsWith(QLatin1String(".part"))) {
            if (info.lastModified().toUTC().secsTo(now) > 24 * 3600)
                QFile::remove(info.absoluteFilePath());
            continue;
        }
        if (info.absoluteFilePath() == kept.absoluteFilePath())
            continue;
        // From the newest on, each file stays if it still fits; one that does not is deleted
        // without ending the loop. With a limit of 256, a kept file of 100 and others of 90, 80
        // and 60, the totals are 190, then 270, which deletes the 80, then 250, so the older 60
        // stays.
        if (total + info.size() <= maxBytes) {
            total += info.size();
            continue;
        }
        QFile::remove(info.absoluteFilePath());
    }
}

QString cachedSideTables(Connection& connection)
{
    const QString identity = collectionIdentity(connection.directory());
    if (identity.isEmpty())
        return {};
    const QString file = sideTableCacheFile(identity);
    // The name follows from the identity, so the check below recognises a file attached by an
    // earlier call. Hex digits after the prefix let it stand unquoted in the statements.
    const QString schema = QStringLiteral("cache_") + QFileInfo(file).completeBaseName().left(16);
    const QString context = QStringLiteral("Reading the side tables of the cache");
    try {
        {
            // A schema already listed is returned without reading its stamp again. This relies on
            // the detach at the end, which takes away a file whose stamp did not match.
            Statement listed = connection.tryPrepare("SELECT 1 FROM pragma_database_list WHERE name = ?");
            if (listed.isNull())
                return {};
            listed.bind(1, schema);
            if (listed.step(context))
                return schema;
        }
        if (!QFileInfo(file).isFile())
            return {};
        {
            // The block ends the statement before the stamp is read from the newly attached file.
            Statement attach = connection.tryPrepare("ATTACH DATABASE ? AS " + schema.toUtf8());
            if (attach.isNull())
                return {};
            // Immutable: the engine takes no lock and writes nothing beside it; a new file replaces it whole.
            attach.bind(1, QStringLiteral("file:%1?mode=ro&immutable=1")
                               .arg(QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(file).absoluteFilePath(), "/"))));
            attach.step(context);
        }
        // Compares the whole identity, so a file from an unfinished writing, which has no stamp,
        // or one of another collection under this name is refused.
        if (heldStamp(connection, schema, kSideTableCacheStampTable, {{QStringLiteral("Collection"), identity, true}}, context))
            return schema;
    } catch (const Error&) {
        // A damaged file is written again.
    }
    // Reached when the stamp does not match or a step failed. A file left attached would be found
    // in the list by the next call and returned unchecked. If nothing was attached, the detach
    // itself fails, and that is ignored.
    if (Statement detach = connection.tryPrepare("DETACH DATABASE " + schema.toUtf8()); !detach.isNull()) {
        try {
            detach.step(context);
        } catch (const Error&) {
        }
    }
    return {};
}

CacheOutcome writeSideTableCache(const QString& dir, const AuthorList& authors, const std::function<bool()>& stopped)
{
    try {
        // The reading goes through a connection made here, so the call can run on another thread
        // than the window's. With `stopped` given, the connection gets it too, for statements that
        // run long between two rows.
        const std::unique_ptr<Connection> connection = Connection::ownFor(dir);
        if (stopped)
            connection->stopWhen(stopped);
        // The title ranks serve as the probe. If they can be read but not from the cache file,
        // they must be the tool's own and nothing is written; if the cache file has them, the
        // other columns are tested too, and a file with gaps falls through to be written again.
        if (readStoredRanks(*connection, RankedColumn::Title, authors)) {
            const QString identity = collectionIdentity(dir);
            const QString file = sideTableCacheFile(identity);
            if (identity.isEmpty() || !readCachedRanks(file, identity, RankedColumn::Title, authors))
                return CacheOutcome::NotNeeded; // the tool's own
            if (cachedRanksWhole(file, identity, authors)) {
                // Used again: the last to go.
                ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), nullptr, 0);
                return CacheOutcome::AlreadyThere;
            }
        }
        // Taken before any table is read for the new file, because the same value is compared
        // again at the end; taken later, it would miss a change made in between.
        const QString identity = collectionIdentity(dir);
        if (identity.isEmpty())
            return CacheOutcome::Failed;
        const QString file = sideTableCacheFile(identity);
        if (!QDir().mkpath(sideTableCacheDir()))
            return CacheOutcome::Failed;
        const auto version = tableFileVersion(connection->tableFile(QStringLiteral("ARTICLE")));
        TableFileWriter target(sideTableCacheDir(), QFileInfo(file).completeBaseName());
        // The ranks are the part the file cannot do without: if they are not written, the call
        // ends here, while a failure in the keyword tables further down is passed over.
        const bool written = writeArticleRanks(
            target, [&](const QString& sql) { return connection->prepare(sql); }, authors,
            {qint64(version.value_or(0)), 0, identity}, stopped);
        if (!written)
            return stopped && stopped() ? CacheOutcome::Stopped : CacheOutcome::Failed;
        writeArticleCounts(target, *connection, qint64(version.value_or(0)));
        writeAuthorNames(target, *connection, stopped);
        try {
            writeKeywordList(target, *connection, stopped);
            writeKeywordPostings(target, *connection, stopped);
        } catch (const Error&) {
            // Without a keyword table that reads, the rest still serves; a stop ends it all.
            if (stopped && stopped())
                return CacheOutcome::Stopped;
        }
        // Last, so that a file without it was never finished.
        target.exec(QByteArray("CREATE TABLE ") + kSideTableCacheStampTable + " (\"Collection\" TEXT)");
        {
            Statement stamp = target.prepare((QByteArray("INSERT INTO ") + kSideTableCacheStampTable + " VALUES (?)").constData());
            stamp.bind(1, identity);
            target.insert(stamp);
        }
        // The tables could have changed while they were read: then this is no file of theirs.
        if (collectionIdentity(dir) != identity)
            return CacheOutcome::Failed;
        // Only after the identity has been confirmed. The trimming follows the commit so that the
        // new file's size is counted against the limit.
        target.commit();
        trimSideTableCache(file);
        return CacheOutcome::Written;
    } catch (const std::exception&) {
        // A stop inside a table's reading arrives here as an exception like an engine error, so
        // the flag decides which of the two is reported.
        return stopped && stopped() ? CacheOutcome::Stopped : CacheOutcome::Failed;
    }
}

SideTableCacheWriter::SideTableCacheWriter(const QString& dir, AuthorList authors, std::function<void(CacheOutcome)> done)
    : stop_(std::make_shared<std::atomic_bool>(false))
{
    // The names alone: the biographies' source is the window's connection, for its thread only.
    authors.setBiographySource(nullptr);
    // The thread holds copies of all it uses and shares the ownership of the flag; it touches no
    // member of the writer. `done` is called for each outcome, a stop and a failure included.
    thread_ = std::thread([dir, authors = std::move(authors), done = std::move(done), stop = stop_] {
        lowerThisThread();
        const CacheOutcome outcome = writeSideTableCache(dir, authors, [stop] { return stop->load(); });
        if (done)
            done(outcome);
    });
}

SideTableCacheWriter::~SideTableCacheWriter()
{
    // The flag must be set before the join, or the wait would last for the whole writing. Since
    // `done` runs on the joined thread, it has returned when this ends, and the writer must not be
    // destroyed from within it: a thread cannot join itself.
    stop_->store(true);
    if (thread_.joinable())
        thread_.join();
}

} // namespace vantry
