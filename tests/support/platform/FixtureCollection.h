#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace vantry::testing {

struct FixtureArticle {
    int id = 0;
    QString type = QStringLiteral("Article");
    QString title;
    int issue = 1;
    int page = 1;
    int author1 = 0, author2 = 0, author3 = 0;
    QString directory;
    QString summary;
};

struct FixtureAuthor {
    int id = 0;
    QString name;
    QByteArray bio;
};

struct FixtureKeyword {
    int articleId = 0;
    QString keyword;
};

// A database directory in a temporary directory: ARTICLE.DB, AUTHOR.DB and
// KEYWORD.DB, each one SQLite file with one table of the file's stem. Rows are
// stored in the order given, which is the order a table reader gives them.
class FixtureCollection {
public:
    FixtureCollection();
    bool isValid() const { return dir_.isValid(); }
    // The directory with a trailing separator, as DatabaseDir holds it.
    QString path() const;
    QString filePath(const QString& fileName) const;

    void writeArticles(const QList<FixtureArticle>& articles);
    void writeAuthors(const QList<FixtureAuthor>& authors);
    void writeKeywords(const QList<FixtureKeyword>& keywords);
    // Writes the keyword texts in `count` rows, cycling through them (large tables).
    void writeManyKeywords(int count, const std::function<QString(int)>& keywordOfRow);

private:
    QTemporaryDir dir_;
};

} // namespace vantry::testing
