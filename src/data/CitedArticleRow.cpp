/*
 * Builds a reference from one row of an article query, in three steps: plain fields by name,
 * author ids turned into names, keywords fetched by article id. The reader holds the query and the
 * author list by reference, so both must outlive it.
 */
#include "data/CitedArticleRow.h"
#include "data/Connection.h"
#include "data/FieldNames.h"
#include "data/Query.h"

namespace vantry {

CitedArticleReader::CitedArticleReader(const Query& query, const AuthorList& authors) : query_(query), authors_(authors) {}

CitedArticleReader::~CitedArticleReader() = default;

CitedArticle CitedArticleReader::at(int row)
{
    CitedArticle article;
    article.articleId = query_.valueAt(row, field::ArticleId).toLongLong();
    article.issue = query_.valueAt(row, field::Issue).toLongLong();
    article.page = query_.valueAt(row, field::PageNumber).toLongLong();
    article.type = query_.valueAt(row, field::ArticleType).toString();
    article.title = query_.valueAt(row, field::Title).toString();
    article.summary = query_.valueAt(row, field::Summary).toString();
    for (int k = 0; k < 3; ++k) {
        const qint64 id = query_.valueAt(row, field::author(k)).toLongLong();
        if (id <= 0)
            break; // as the main window's author tabs: the first empty slot ends the list
        // Ids count from 1 and the list from 0: id 1 reads entry 0. With 500 authors, id 501 is
        // skipped and the next slot is still read.
        if (id <= authors_.size())
            article.authors << authors_.at(id - 1).name;
    }
    // Prepared at the first row read. The shared pointer keeps the connection open for the
    // statement, which is declared after it and so destroyed first.
    if (keywords_.isNull()) {
        connection_ = Connection::forDirectory(query_.databaseDir());
        keywords_ = connection_->prepare(QStringLiteral("SELECT %1 FROM KEYWORD WHERE %2 = ? ORDER BY UPPER(%1)")
                                             .arg(field::inTable(QStringLiteral("KEYWORD"), field::Keyword),
                                                  field::inTable(QStringLiteral("KEYWORD"), field::ArticleId)));
    }
    // SQLite refuses new values for a statement that has been stepped and not reset.
    keywords_.reset();
    keywords_.bind(1, article.articleId);
    while (keywords_.step(QStringLiteral("Reading the keywords")))
        article.keywords << keywords_.text(0);
    return article;
}

CitedArticle citedArticleAt(const Query& query, int row, const AuthorList& authors)
{
    CitedArticleReader reader(query, authors);
    return reader.at(row);
}

} // namespace vantry
