#include "collection/CollectionWriter.h"
#include "collection/ArticleCountWriter.h"
#include "collection/KeywordPostingWriter.h"
#include "data/DistinctTexts.h"
#include "data/FieldNames.h"
#include "data/KeywordListTable.h"
#include "data/KeywordPostingTable.h"
#include "data/TableFileWriter.h"
#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace vantry {
namespace {

void ensureDir(const QString& dir)
{
    if (!QDir().mkpath(dir))
        throw Error(kind::File, QStringLiteral("Cannot create directory %1").arg(QDir::toNativeSeparators(dir)));
}

// "name" TYPE, ... for a CREATE TABLE; "name", ... for a CREATE INDEX (no types).
QByteArray fieldList(const QList<QPair<QString, const char*>>& fields)
{
    QStringList parts;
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
    stamp.bind(2, qint64(rows.size())); // the rows were numbered from 1 as they came
    file.insert(stamp);
}

} // namespace

void writeArticleTable(const QString& dir, const QList<ArticleRow>& rows, const ProgressReport& progress)
{
    ensureDir(dir);
    TableFileWriter file(dir, QStringLiteral("ARTICLE"));
    createTable(file, "ARTICLE",
                {{field::ArticleId, "INTEGER PRIMARY KEY"}, {field::ArticleType, "TEXT"}, {field::Directory, "TEXT"},
                 {field::Title, "TEXT"}, {field::Author1, "INTEGER"}, {field::Author2, "INTEGER"},
                 {field::Author3, "INTEGER"}, {field::Issue, "INTEGER"}, {field::PageNumber, "INTEGER"},
                 {field::Summary, "TEXT"}});
    {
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
    writeArticleCounts(file, kBuiltFileVersion);
    file.commit();
    requireBuiltVersion(QDir(dir).filePath(QStringLiteral("ARTICLE.DB")), QStringLiteral("the article counts"));
}

void writeAuthorTable(const QString& dir, const QList<AuthorRow>& rows, const ProgressReport& progress)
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
    file.commit();
}

void writeKeywordTable(const QString& dir, const QList<KeywordRow>& rows, const ProgressReport& progress,
                       const QList<ArticleRow>* articles)
{
    ensureDir(dir);
    TableFileWriter file(dir, QStringLiteral("KEYWORD"));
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
    if (articles)
        writeKeywordPostings(file, rows, *articles, QDir(dir).filePath(QStringLiteral("ARTICLE.DB")), kBuiltFileVersion);
    file.commit();
    requireBuiltVersion(QDir(dir).filePath(QStringLiteral("KEYWORD.DB")), QStringLiteral("the keyword list"));
}

void writeCollection(const QString& dir, const CollectionData& data, const ProgressReport& progress)
{
    ensureDir(dir);
    // All three tables are built aside first: a failure leaves the directory as it was.
    QTemporaryDir staging(QDir(dir).filePath(QStringLiteral(".vantry-build-XXXXXX")));
    if (!staging.isValid())
        throw Error(kind::File, QStringLiteral("Cannot create a directory in %1").arg(QDir::toNativeSeparators(dir)));
    writeArticleTable(staging.path(), data.articles, progress);
    writeAuthorTable(staging.path(), data.authors, progress);
    writeKeywordTable(staging.path(), data.keywords, progress, &data.articles);
    for (const char* name : {"ARTICLE.DB", "AUTHOR.DB", "KEYWORD.DB"}) {
        const QString target = QDir(dir).filePath(QString::fromLatin1(name));
        // rename(2) replaces an existing table in one step.
        if (::rename(QFile::encodeName(QDir(staging.path()).filePath(QString::fromLatin1(name))).constData(),
                     QFile::encodeName(target).constData()) != 0)
            throw Error(kind::File, QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(target)));
    }
}

} // namespace vantry
