/*
 * Writes small SQLite tables through Qt's SQL classes into a temporary directory that lives as
 * long as its FixtureCollection. Each write method passes writeTable a CREATE statement and a
 * function that prepares one INSERT and runs it for each row. Writing a table again replaces its
 * file, so both keyword methods overwrite each other's result. Any SQL error checked here ends the
 * process with a message.
 */
#include "FixtureCollection.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

namespace vantry::testing {
namespace {

// Runs `fill` on a fresh database file holding one table made by `create`.
void writeTable(const QString& file, const QString& create, const std::function<void(QSqlQuery&)>& fill)
{
    QFile::remove(file);
    // Qt keeps connections in a registry by name, and adding a name twice replaces the earlier
    // connection. A fresh UUID avoids that.
    const QString name = QStringLiteral("fixture-") + QUuid::createUuid().toString();
    {
        // The inner block destroys the query and the database handle before removeDatabase runs,
        // which must not happen while either still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (!db.open())
            qFatal("cannot create fixture %s: %s", qPrintable(file), qPrintable(db.lastError().text()));
        QSqlQuery query(db);
        if (!query.exec(create))
            qFatal("cannot create fixture table: %s", qPrintable(query.lastError().text()));
        // All rows share one commit, which matters for the large tables of writeManyKeywords.
        db.transaction();
        // `fill` prepares its INSERT only now because SQLite compiles a statement against tables
        // that already exist.
        fill(query);
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void execOrDie(QSqlQuery& query)
{
    if (!query.exec())
        qFatal("cannot fill fixture table: %s", qPrintable(query.lastError().text()));
}

} // namespace

FixtureCollection::FixtureCollection() = default;

QString FixtureCollection::path() const { return QDir(dir_.path()).absolutePath() + QDir::separator(); }

QString FixtureCollection::filePath(const QString& fileName) const { return dir_.filePath(fileName); }

void FixtureCollection::writeArticles(const QList<FixtureArticle>& articles)
{
    writeTable(filePath(QStringLiteral("ARTICLE.DB")),
               QStringLiteral(R"(CREATE TABLE ARTICLE ("Article ID" INTEGER, "Article Type" TEXT, "Directory" TEXT,)"
                              R"( "Title" TEXT, "Author 1" INTEGER, "Author 2" INTEGER, "Author 3" INTEGER,)"
                              R"( "Issue #" INTEGER, "Page Number" INTEGER, "Summary" TEXT))"),
               [&](QSqlQuery& q) {
                   // Values are bound in the order of the table's columns, which differs from the
                   // order of FixtureArticle's fields: the authors take positions 4 to 6, and
                   // issue and page follow at 7 and 8. A column added to the CREATE statement
                   // needs a placeholder and a binding here too.
                   q.prepare(QStringLiteral("INSERT INTO ARTICLE VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
                   for (const FixtureArticle& a : articles) {
                       q.bindValue(0, a.id);
                       q.bindValue(1, a.type);
                       q.bindValue(2, a.directory);
                       q.bindValue(3, a.title);
                       q.bindValue(4, a.author1);
                       q.bindValue(5, a.author2);
                       q.bindValue(6, a.author3);
                       q.bindValue(7, a.issue);
                       q.bindValue(8, a.page);
                       q.bindValue(9, a.summary);
                       execOrDie(q);
                   }
               });
}

void FixtureCollection::writeAuthors(const QList<FixtureAuthor>& authors)
{
    writeTable(filePath(QStringLiteral("AUTHOR.DB")),
               QStringLiteral(R"(CREATE TABLE AUTHOR ("AUTHOR ID" INTEGER, "NAME" TEXT, "Bio & E-mail address" TEXT))"),
               [&](QSqlQuery& q) {
                   q.prepare(QStringLiteral("INSERT INTO AUTHOR VALUES (?, ?, ?)"));
                   for (const FixtureAuthor& a : authors) {
                       q.bindValue(0, a.id);
                       q.bindValue(1, a.name);
                       // The bytes are decoded as UTF-8, so invalid sequences become replacement
                       // characters and are not stored as given.
                       q.bindValue(2, QString::fromUtf8(a.bio));
                       execOrDie(q);
                   }
               });
}

void FixtureCollection::writeKeywords(const QList<FixtureKeyword>& keywords)
{
    writeTable(filePath(QStringLiteral("KEYWORD.DB")),
               QStringLiteral(R"(CREATE TABLE KEYWORD ("Article ID" INTEGER, "Keyword" TEXT))"), [&](QSqlQuery& q) {
                   q.prepare(QStringLiteral("INSERT INTO KEYWORD VALUES (?, ?)"));
                   for (const FixtureKeyword& k : keywords) {
                       q.bindValue(0, k.articleId);
                       q.bindValue(1, k.keyword);
                       execOrDie(q);
                   }
               });
}

void FixtureCollection::writeManyKeywords(int count, const std::function<QString(int)>& keywordOfRow)
{
    // Returns before the old file is removed, so an empty function leaves an existing KEYWORD.DB
    // as it was.
    if (!keywordOfRow)
        return;
    writeTable(filePath(QStringLiteral("KEYWORD.DB")),
               QStringLiteral(R"(CREATE TABLE KEYWORD ("Article ID" INTEGER, "Keyword" TEXT))"), [&](QSqlQuery& q) {
                   q.prepare(QStringLiteral("INSERT INTO KEYWORD VALUES (?, ?)"));
                   // Rows count from 0 but article ids from 1: a count of 3 stores ids 1, 2 and 3
                   // with the texts for rows 0, 1 and 2. Any repetition of keywords comes from
                   // `keywordOfRow`. A count of 0 leaves an empty table.
                   for (int row = 0; row < count; ++row) {
                       q.bindValue(0, row + 1);
                       q.bindValue(1, keywordOfRow(row));
                       execOrDie(q);
                   }
               });
}

} // namespace vantry::testing
