/*
 * Builds the SQL text of the article and keyword queries as lists of lines, without running them.
 */
#include "data/Statements.h"
#include "core/ArticleQuery.h"
#include "data/FieldNames.h"

namespace vantry {

QStringList allArticlesStatement() { return wholeListLines(); }

QStringList allArticlesStatementOneLine() { return wholeListLines(true); }

QStringList articleKeywordsStatement(qint64 articleId)
{
    // The id is a whole number, so it needs no quoting in the text.
    return {QStringLiteral("SELECT KEYWORD, UPPER(KEYWORD) AS KeyUp FROM KEYWORD WHERE (%1 = %2)")
                .arg(field::inTable(QStringLiteral("KEYWORD"), field::ArticleId))
                .arg(articleId),
            QStringLiteral("ORDER BY KEYWORD.\"KeyUp\"")};
}

} // namespace vantry
