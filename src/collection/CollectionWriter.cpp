/*
 * Builds the three table files of a collection and puts them in place as a set. Each write
 * function fills one file through TableFileWriter: the table, its rows, the indexes, what is
 * derived from them and the build stamp, all ahead of a single commit. writeCollection runs the
 * three in a locked staging directory inside the target, under one stamp, then renames the files
 * over the old ones and undoes that if a rename fails. Articles come before keywords, because the
 * keyword postings are given the new ARTICLE.DB. Derived data is stored with the change counter
 * the commit should leave, so that counter is checked afterwards.
 */
#include "collection/CollectionWriter.h"
#include "collection/ArticleCountWriter.h"
#include "collection/Interrupts.h"
#include "collection/ArticleRankWriter.h"
#include "collection/KeywordPostingWriter.h"
#include "data/BuildStamp.h"
#include "data/DistinctTexts.h"
#include "data/FieldNames.h"
#include "data/KeywordListTable.h"
#include "data/KeywordPostingTable.h"
#include "data/TableFileWriter.h"
#include "platform/Error.h"
#include "platform/FileDescriptor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vantry {
namespace {

void ensureDir(const QString& dir)
{
    // mkpath() makes missing parents too and counts a directory that is already there as success.
    if (!QDir().mkpath(dir))
        throw Error(kind::File, QStringLiteral("Cannot create directory %1").arg(QDir::toNativeSeparators(dir)));
}

// "name" TYPE, ... for a CREATE TABLE; "name", ... for a CREATE INDEX (no types).
QByteArray fieldList(const QList<QPair<QString, const char*>>& fields)
{
    QStringList parts;
    // The type is read through its pointer, so it may be empty but not null. Names go between the
    // quotes unaltered and must hold no double quote themselves.
    for (const auto& [name, type] : fields)
        parts.append(QLatin1Char('"') + name + QLatin1Char('"') + (*type ? QLatin1Char(' ') + QLatin1String(type) : QString()));
    return parts.join(QStringLiteral(", ")).toUtf8();
}

void createTable(TableFileWriter& file, const char* table, const QList<QPair<QString, const char*>>& fields)
{
    file.exec(QByteArray("CREATE TABLE ") + table + " (" + fieldList(fields) + ")");
}

void createIndex(TableFileWriter& file, const char* index, const char* table, const QStringList& fields)
{
    QList<QPair<QString, const char*>> plain;
    // The empty type makes fieldList leave out the type and the space before it.
    for (const QString& name : fields)
        plain.append({name, ""});
    file.exec(QByteArray("CREATE INDEX ") + index + " ON " + table + " (" + fieldList(plain) + ")");
}

void reportRow(const ProgressReport& progress, const QString& stage, qsizetype done, qsizetype total)
{
    if (progress)
        progress(stage, done, total);
}

// The query dialog's keyword list as it reads it from the rows: the first form met of each keyword.
QStringList keywordList(const QList<KeywordRow>& rows)
{
    // Exact repeats are skipped here, before the conversion, so DistinctTexts gets each spelling
    // once however many articles share it.
    QSet<QString> seen;
    DistinctTexts keywords;
    for (const KeywordRow& r : rows) {
        if (seen.contains(r.keyword))
            continue;
        seen.insert(r.keyword);
        // As the table gives it back.
        keywords.add(QString::fromUtf8(r.keyword.toUtf8()));
    }
    return keywords.sorted();
}

// A fresh file's one transaction leaves the engine's change counter at 1.
constexpr qint64 kBuiltFileVersion = 1;

// Should the engine ever count differently, what was stamped would silently go unused: say so instead.
void requireBuiltVersion(const QString& written, const QString& what)
{
    // An empty optional differs from the expected value too, so a file whose counter cannot be
    // told also throws. The check makes sense only after the commit, which sets the counter.
    if (tableFileVersion(written) != std::optional<quint32>(kBuiltFileVersion))
        throw Error(kind::File, QStringLiteral("%1: %2 was written, but the file's change counter is not the one stored"
                                               " with it")
                                    .arg(QDir::toNativeSeparators(written), what));
}

void writeKeywordList(TableFileWriter& file, const QList<KeywordRow>& rows)
{
    file.exec(QByteArray("CREATE TABLE ") + kKeywordListTable + " (\"Keyword\" TEXT)");
    file.exec(QByteArray("CREATE TABLE ") + kKeywordListStampTable + " (\"File Version\" INTEGER, \"Last Row\" INTEGER)");
    {
        Statement insert = file.prepare((QByteArray("INSERT INTO ") + kKeywordListTable + " VALUES (?)").constData());
        for (const QString& keyword : keywordList(rows)) {
            insert.bind(1, keyword);
            file.insert(insert);
        }
    }
    Statement stamp = file.prepare((QByteArray("INSERT INTO ") + kKeywordListStampTable + " VALUES (?, ?)").constData());
    stamp.bind(1, kBuiltFileVersion);
    // Counts rows, not keywords: five rows that share two keywords store 5, and no rows store 0.
    stamp.bind(2, qint64(rows.size())); // the rows were numbered from 1 as they came
    file.insert(stamp);
}

void writeBuildStamp(TableFileWriter& file, const QString& stamp)
{
    // Without a stamp the table is not even created, so a file written on its own carries no
    // build.
    if (stamp.isEmpty())
        return;
    file.exec(QByteArray("CREATE TABLE ") + kBuildStampTable + " (\"Build\" TEXT)");
    Statement insert = file.prepare((QByteArray("INSERT INTO ") + kBuildStampTable + " VALUES (?)").constData());
    insert.bind(1, stamp);
    file.insert(insert);
}

// Held for the whole build: a staging directory whose lock is free was left by a build that is gone.
FileDescriptor lockStaging(const QString& path, bool wait)
{
    // The flags refuse a symbolic link or a plain file under this name, and keep a program started
    // meanwhile from inheriting the descriptor and with it the lock. The kernel drops the lock
    // when the last descriptor closes, even if the process was killed.
    FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // Without `wait` a lock held elsewhere fails at once. The caller then gets an invalid
    // descriptor, the same as when the directory could not be opened.
    if (fd.valid() && ::flock(fd.get(), LOCK_EX | (wait ? 0 : LOCK_NB)) != 0)
        fd.reset();
    return fd;
}

} // namespace

QStringList removeAbandonedStaging(const QString& dir)
{
    QStringList removed;
    const QStringList names = QDir(dir).entryList({QString::fromLatin1(kBuildStagingPrefix) + QLatin1Char('*')},
                                                  QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QString path = QDir(dir).filePath(name);
        // A running build holds this lock, so its directory is passed over. Once taken, the lock
        // is kept until the directory has been removed.
        const FileDescriptor lock = lockStaging(path, false);
        // Only what was really removed is returned, as bare names without the path.
        if (lock.valid() && removeFlatDirectory(path))
            removed.append(name);
    }
    return removed;
}

// `authors` may be null, and then no ranks are stored. The directory is made if need be, and the
// file in it is always called ARTICLE.DB.
void writeArticleTable(const QString& dir, const QList<ArticleRow>& rows, const ProgressReport& progress,
                       const QString& buildStamp, const QList<AuthorRow>* authors)
{
    ensureDir(dir);
    TableFileWriter file(dir, QStringLiteral("ARTICLE"));
    createTable(file, "ARTICLE",
                {{field::ArticleId, "INTEGER PRIMARY KEY"}, {field::ArticleType, "TEXT"}, {field::Directory, "TEXT"},
                 {field::Title, "TEXT"}, {field::Author1, "INTEGER"}, {field::Author2, "INTEGER"},
                 {field::Author3, "INTEGER"}, {field::Issue, "INTEGER"}, {field::PageNumber, "INTEGER"},
                 {field::Summary, "TEXT"}});
    {
        // The statement names no columns, so the ten values must be bound in the order the table
        // was created with. A new field means a change in both places.
        Statement insert = file.prepare("INSERT INTO ARTICLE VALUES (?,?,?,?,?,?,?,?,?,?)");
        qsizetype written = 0;
        for (const ArticleRow& r : rows) {
            insert.bind(1, r.id);
            insert.bind(2, r.type);
            insert.bind(3, r.directory);
            insert.bind(4, r.title);
            insert.bind(5, r.author1);
            insert.bind(6, r.author2);
            insert.bind(7, r.author3);
            insert.bind(8, r.issue);
            insert.bind(9, r.page);
            insert.bind(10, r.summary);
            file.insert(insert);
            reportRow(progress, QStringLiteral("Writing ARTICLE.DB"), ++written, rows.size());
        }
    }
    createIndex(file, "ARTICLE_ISSUE_PAGE", "ARTICLE", {field::Issue, field::PageNumber});
    // A query by type gives its rows in this order without sorting them, and counts them from the index.
    createIndex(file, "ARTICLE_TYPE_ISSUE_PAGE", "ARTICLE", {field::ArticleType, field::Issue, field::PageNumber});
    // Ties the keyword postings to this file's articles and their order.
    file.exec("PRAGMA user_version = " + QByteArray::number(articleOrderDigest(articleOrder(rows))));
    // This gets the file but not the rows, so it has to come after the inserts. It is part of the
    // same transaction, which means the version it stores is the one expected after the commit,
    // not the present one.
    writeArticleCounts(file, kBuiltFileVersion);
    writeBuildStamp(file, buildStamp);
    if (authors)
        writeStoredRanks(file, *authors, kBuiltFileVersion);
    file.commit();
    // Reads the finished file, so it must follow the commit. Should it throw, the file has been
    // written all the same.
    requireBuiltVersion(QDir(dir).filePath(QStringLiteral("ARTICLE.DB")), QStringLiteral("the article counts"));
}

void writeAuthorTable(const QString& dir, const QList<AuthorRow>& rows, const ProgressReport& progress,
                      const QString& buildStamp)
{
    ensureDir(dir);
    TableFileWriter file(dir, QStringLiteral("AUTHOR"));
    createTable(file, "AUTHOR",
                {{field::AuthorId, "INTEGER PRIMARY KEY"}, {field::AuthorName, "TEXT"}, {field::AuthorBio, "TEXT"}});
    {
        Statement insert = file.prepare("INSERT INTO AUTHOR VALUES (?,?,?)");
        qsizetype written = 0;
        for (const AuthorRow& r : rows) {
            insert.bind(1, r.id);
            insert.bind(2, r.name);
            insert.bind(3, r.bio);
            file.insert(insert);
            reportRow(progress, QStringLiteral("Writing AUTHOR.DB"), ++written, rows.size());
        }
    }
    // The ids and names alone, in id order: start-up reads them without the biographies' pages.
    createIndex(file, "AUTHOR_ID_NAME", "AUTHOR", {field::AuthorId, field::AuthorName});
    writeBuildStamp(file, buildStamp);
    // Nothing in this file is stored with a change counter, so no version check follows.
    file.commit();
}

void writeKeywordTable(const QString& dir, const QList<KeywordRow>& rows, const ProgressReport& progress,
                       const QList<ArticleRow>* articles, const QString& buildStamp)
{
    ensureDir(dir);
    TableFileWriter file(dir, QStringLiteral("KEYWORD"));
    // There is no primary key of its own here, so SQLite numbers the rows 1, 2, 3 as they are
    // inserted. The stamp of the keyword list relies on that.
    createTable(file, "KEYWORD", {{field::ArticleId, "INTEGER"}, {field::Keyword, "TEXT"}});
    {
        Statement insert = file.prepare("INSERT INTO KEYWORD VALUES (?,?)");
        qsizetype written = 0;
        for (const KeywordRow& r : rows) {
            insert.bind(1, r.articleId);
            insert.bind(2, r.keyword);
            file.insert(insert);
            reportRow(progress, QStringLiteral("Writing KEYWORD.DB"), ++written, rows.size());
        }
    }
    // With the keyword in the index, an article's keywords and a keyword search read the index alone.
    createIndex(file, "KEYWORD_ARTICLE", "KEYWORD", {field::ArticleId, field::Keyword});
    writeKeywordList(file, rows);
    // The path is that of ARTICLE.DB in the same directory, so writeArticleTable has to have run
    // there first, and with the rows passed as `articles`. A null pointer leaves the postings out.
    if (articles)
        writeKeywordPostings(file, rows, *articles, QDir(dir).filePath(QStringLiteral("ARTICLE.DB")), kBuiltFileVersion);
    writeBuildStamp(file, buildStamp);
    file.commit();
    requireBuiltVersion(QDir(dir).filePath(QStringLiteral("KEYWORD.DB")), QStringLiteral("the keyword list"));
}

void writeCollection(const QString& dir, const CollectionData& data, const ProgressReport& progress)
{
    ensureDir(dir);
    // Comes before this build makes its own staging directory, so only those of earlier or
    // parallel builds are looked at.
    removeAbandonedStaging(dir);
    // All three tables are built aside first: a failure leaves the directory as it was.
    QTemporaryDir staging(QDir(dir).filePath(QString::fromLatin1(kBuildStagingPrefix) + QStringLiteral("XXXXXX")));
    if (!staging.isValid())
        throw Error(kind::File, QStringLiteral("Cannot create a directory in %1").arg(QDir::toNativeSeparators(dir)));
    const RemovedOnInterrupt stagingGoes(staging.path());
    // Kept to the end of the function. While it is held, removeAbandonedStaging in another process
    // leaves this directory alone.
    const FileDescriptor lock = lockStaging(staging.path(), true);
    // One id goes into all three files, so a table from another build can be told by its different
    // stamp.
    const QString stamp = QUuid::createUuid().toString(QUuid::WithoutBraces);
    writeArticleTable(staging.path(), data.articles, progress, stamp, &data.authors);
    writeAuthorTable(staging.path(), data.authors, progress, stamp);
    writeKeywordTable(staging.path(), data.keywords, progress, &data.articles, stamp);
    // An interrupt waits until the new set is whole. A failing rename puts the
    // tables it replaced back from links kept beside; a kill -9 between the
    // renames leaves a mixed set, which the stamps tell.
    const InterruptsHeld held;
    // Staging lies inside the target directory, so both are on one file system, which link() and
    // rename() need.
    const QDir target(dir), aside(staging.path());
    const QStringList names{QStringLiteral("ARTICLE.DB"), QStringLiteral("AUTHOR.DB"), QStringLiteral("KEYWORD.DB")};
    // One entry for each table, in the order of `names`. A link is a second name for the old file
    // and keeps it alive once the new table has taken its place. Where there was no old table the
    // link fails and the entry is false.
    QList<bool> kept;
    for (const QString& name : names)
        kept.append(::link(QFile::encodeName(target.filePath(name)).constData(),
                           QFile::encodeName(aside.filePath(name + QStringLiteral(".old"))).constData())
                    == 0);
    for (qsizetype i = 0; i < names.size(); ++i) {
        // rename(2) replaces an existing table in one step.
        if (::rename(QFile::encodeName(aside.filePath(names[i])).constData(), QFile::encodeName(target.filePath(names[i])).constData())
            == 0)
            continue;
        // Taken at once, since the calls that put the tables back can change errno.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        // Only tables already replaced are undone. If AUTHOR.DB fails, i is 1: ARTICLE.DB gets its
        // old file back, or is deleted if there was none before, and KEYWORD.DB was never touched.
        for (qsizetype j = 0; j < i; ++j) {
            const QByteArray placed = QFile::encodeName(target.filePath(names[j]));
            if (kept[j])
                ::rename(QFile::encodeName(aside.filePath(names[j] + QStringLiteral(".old"))).constData(), placed.constData());
            else
                ::unlink(placed.constData());
        }
        // Writes the restored names to disk. The result is not looked at, as an error is thrown in
        // any case.
        syncPath(dir);
        throw Error(kind::File, QStringLiteral("Cannot create file %1: %2; the tables in %3 are left as they were")
                                    .arg(QDir::toNativeSeparators(target.filePath(names[i])), reason, QDir::toNativeSeparators(dir)));
    }
    // Renames last through a power cut only once the directory itself is on disk. At this point
    // the new tables are in place, so this error, unlike the one above, does not mean that the old
    // ones are back. The links to those go when QTemporaryDir deletes the staging directory.
    if (!syncPath(dir))
        throw Error(kind::File, QStringLiteral("Cannot write the directory %1: %2")
                                    .arg(QDir::toNativeSeparators(dir), QString::fromLocal8Bit(std::strerror(errno))));
}

} // namespace vantry
