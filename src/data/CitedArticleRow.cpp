/*
 * Copies one row of an open query into a citation record, then turns up to three author ids into
 * names through the directory.
 */
#include "data/CitedArticleRow.h"
#include "data/FieldNames.h"
#include "data/Query.h"

namespace vantry {

CitedArticle citedArticleAt(const Query& query, int row, const AuthorList& authors)
{
    CitedArticle article;
    article.articleId = query.valueAt(row, field::ArticleId).toLongLong();
    article.issue = query.valueAt(row, field::Issue).toLongLong();
    article.page = query.valueAt(row, field::PageNumber).toLongLong();
    article.type = query.valueAt(row, field::ArticleType).toString();
    article.title = query.valueAt(row, field::Title).toString();
    for (int k = 0; k < 3; ++k) {
        const qint64 id = query.valueAt(row, field::author(k)).toLongLong();
        if (id <= 0)
            break; // as the main window's author tabs: the first empty slot ends the list
        // Ids start at 1 and places at 0: author 1 is entry 0. An id past the end is skipped, and
        // the next slot is still looked at.
        if (id <= authors.size())
            article.authors << authors.at(id - 1).name;
    }
    return article;
}

} // namespace vantry
