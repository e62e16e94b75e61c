#pragma once
#include "collection/TerminalProgress.h"

#include <QList>
#include <QString>

namespace vantry {

struct ArticleRow {
    qint64 id = 0;
    QString type;
    QString directory;
    QString title;
    qint64 author1 = 0, author2 = 0, author3 = 0;
    qint64 issue = 0;
    qint64 page = 0;
    QString summary;
};

struct AuthorRow {
    qint64 id = 0;
    QString name;
    QString bio;
};

struct KeywordRow {
    qint64 articleId = 0;
    QString keyword;
};

struct CollectionData {
    QList<ArticleRow> articles;
    QList<AuthorRow> authors;
    QList<KeywordRow> keywords;
};

// Writes ARTICLE.DB, AUTHOR.DB and KEYWORD.DB into `dir`, each with the indexes
// the program's statements use. All three are built in a staging directory,
// synced, and renamed into place with interrupts held back; they carry one
// build stamp, so that a set mixed by a failure between the renames is told
// as such by the program and by check. Raises Error.
// Reports each table's rows as they are written.
void writeCollection(const QString& dir, const CollectionData& data, const ProgressReport& progress = {});
// One table alone; with `buildStamp`, the table carries it (writeCollection gives all three one).
// With `authors` (the author table written beside it), the articles' sort ranks as well.
void writeArticleTable(const QString& dir, const QList<ArticleRow>& rows, const ProgressReport& progress = {},
                       const QString& buildStamp = {}, const QList<AuthorRow>* authors = nullptr);
void writeAuthorTable(const QString& dir, const QList<AuthorRow>& rows, const ProgressReport& progress = {},
                      const QString& buildStamp = {});
// With `articles`, the ones already written into `dir`, it adds the keyword postings.
void writeKeywordTable(const QString& dir, const QList<KeywordRow>& rows, const ProgressReport& progress = {},
                       const QList<ArticleRow>* articles = nullptr, const QString& buildStamp = {});

// The name of a build's staging directory in the collection's directory.
inline constexpr const char* kBuildStagingPrefix = ".vantry-build-";
// Removes the staging directories in `dir` that no running build holds (one
// killed outright leaves its own). Gives the names removed.
QStringList removeAbandonedStaging(const QString& dir);

} // namespace vantry
