#include "collection/CollectionWriter.h"
#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cstdio>

namespace vantry {
namespace {

class TableFile {
public:
    TableFile(const QString& dir, const QString& table)
        : final_(QDir(dir).filePath(table + QStringLiteral(".DB"))), temp_(final_ + QStringLiteral(".part"))
    {
        QFile::remove(temp_);
        if (sqlite3_open_v2(QFile::encodeName(temp_).constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            != SQLITE_OK)
            fail(QStringLiteral("Cannot create"));
        exec("PRAGMA journal_mode = OFF");
        exec("PRAGMA synchronous = OFF");
        exec("BEGIN");
    }
    ~TableFile()
    {
        if (db_)
            sqlite3_close(db_);
        if (!committed_)
            QFile::remove(temp_);
    }

    void exec(const char* sql)
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(QStringLiteral("Cannot write"));
    }

    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK)
            fail(QStringLiteral("Cannot write"));
        return stmt;
    }

    void insert(sqlite3_stmt* stmt)
    {
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            sqlite3_finalize(stmt);
            fail(QStringLiteral("Cannot write"));
        }
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }

    void commit()
    {
        exec("COMMIT");
        sqlite3_close(db_);
        db_ = nullptr;
        if (::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(final_).constData()) != 0)
            throw Error(kind::File, QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(final_)));
        committed_ = true;
    }

    [[noreturn]] void fail(const QString& what)
    {
        QString detail = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
        throw Error(kind::File, QStringLiteral("%1 %2: %3").arg(what, QDir::toNativeSeparators(final_), detail));
    }

private:
    QString final_;
    QString temp_;
    sqlite3* db_ = nullptr;
    bool committed_ = false;
};

void bindText(sqlite3_stmt* stmt, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void ensureDir(const QString& dir)
{
    if (!QDir().mkpath(dir))
        throw Error(kind::File, QStringLiteral("Cannot create directory %1").arg(QDir::toNativeSeparators(dir)));
}

} // namespace

void writeArticleTable(const QString& dir, const QList<ArticleRow>& rows)
{
    ensureDir(dir);
    TableFile file(dir, QStringLiteral("ARTICLE"));
    file.exec("CREATE TABLE ARTICLE (\"Article ID\" INTEGER PRIMARY KEY, \"Article Type\" TEXT, \"Directory\" TEXT, "
              "\"Title\" TEXT, \"Author 1\" INTEGER, \"Author 2\" INTEGER, \"Author 3\" INTEGER, \"Issue #\" INTEGER, "
              "\"Page Number\" INTEGER, \"Summary\" TEXT)");
    sqlite3_stmt* stmt = file.prepare("INSERT INTO ARTICLE VALUES (?,?,?,?,?,?,?,?,?,?)");
    for (const ArticleRow& r : rows) {
        sqlite3_bind_int64(stmt, 1, r.id);
        bindText(stmt, 2, r.type);
        bindText(stmt, 3, r.directory);
        bindText(stmt, 4, r.title);
        sqlite3_bind_int64(stmt, 5, r.author1);
        sqlite3_bind_int64(stmt, 6, r.author2);
        sqlite3_bind_int64(stmt, 7, r.author3);
        sqlite3_bind_int64(stmt, 8, r.issue);
        sqlite3_bind_int64(stmt, 9, r.page);
        bindText(stmt, 10, r.summary);
        file.insert(stmt);
    }
    sqlite3_finalize(stmt);
    file.exec("CREATE INDEX ARTICLE_ISSUE_PAGE ON ARTICLE (\"Issue #\", \"Page Number\")");
    file.commit();
}

void writeAuthorTable(const QString& dir, const QList<AuthorRow>& rows)
{
    ensureDir(dir);
    TableFile file(dir, QStringLiteral("AUTHOR"));
    file.exec("CREATE TABLE AUTHOR (\"AUTHOR ID\" INTEGER PRIMARY KEY, \"NAME\" TEXT, \"Bio & E-mail address\" TEXT)");
    sqlite3_stmt* stmt = file.prepare("INSERT INTO AUTHOR VALUES (?,?,?)");
    for (const AuthorRow& r : rows) {
        sqlite3_bind_int64(stmt, 1, r.id);
        bindText(stmt, 2, r.name);
        bindText(stmt, 3, r.bio);
        file.insert(stmt);
    }
    sqlite3_finalize(stmt);
    file.commit();
}

void writeKeywordTable(const QString& dir, const QList<KeywordRow>& rows)
{
    ensureDir(dir);
    TableFile file(dir, QStringLiteral("KEYWORD"));
    file.exec("CREATE TABLE KEYWORD (\"Article ID\" INTEGER, \"Keyword\" TEXT)");
    sqlite3_stmt* stmt = file.prepare("INSERT INTO KEYWORD VALUES (?,?)");
    for (const KeywordRow& r : rows) {
        sqlite3_bind_int64(stmt, 1, r.articleId);
        bindText(stmt, 2, r.keyword);
        file.insert(stmt);
    }
    sqlite3_finalize(stmt);
    file.exec("CREATE INDEX KEYWORD_ARTICLE ON KEYWORD (\"Article ID\")");
    file.commit();
}

void writeCollection(const QString& dir, const CollectionData& data)
{
    ensureDir(dir);
    // All three tables are built aside first: a failure leaves the directory as it was.
    QTemporaryDir staging(QDir(dir).filePath(QStringLiteral(".vantry-build-XXXXXX")));
    if (!staging.isValid())
        throw Error(kind::File, QStringLiteral("Cannot create a directory in %1").arg(QDir::toNativeSeparators(dir)));
    writeArticleTable(staging.path(), data.articles);
    writeAuthorTable(staging.path(), data.authors);
    writeKeywordTable(staging.path(), data.keywords);
    for (const char* name : {"ARTICLE.DB", "AUTHOR.DB", "KEYWORD.DB"}) {
        const QString target = QDir(dir).filePath(QString::fromLatin1(name));
        // rename(2) replaces an existing table in one step.
        if (::rename(QFile::encodeName(QDir(staging.path()).filePath(QString::fromLatin1(name))).constData(),
                     QFile::encodeName(target).constData()) != 0)
            throw Error(kind::File, QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(target)));
    }
}

} // namespace vantry
