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
// the program's statements use. Each file is built beside its final name and
// renamed into place, so a failure leaves no half-written table. Raises Error.
// Reports each table's rows as they are written.
void writeCollection(const QString& dir, const CollectionData& data, const ProgressReport& progress = {});
void writeArticleTable(const QString& dir, const QList<ArticleRow>& rows, const ProgressReport& progress = {});
void writeAuthorTable(const QString& dir, const QList<AuthorRow>& rows, const ProgressReport& progress = {});
// With `articles`, the ones already written into `dir`, it adds the keyword postings.
void writeKeywordTable(const QString& dir, const QList<KeywordRow>& rows, const ProgressReport& progress = {},
                       const QList<ArticleRow>* articles = nullptr);

} // namespace vantry
