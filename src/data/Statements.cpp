#include "data/Statements.h"

namespace vantry {

QStringList allArticlesStatement()
{
    return {QStringLiteral("SELECT * FROM ARTICLE"), QStringLiteral("ORDER BY ARTICLE.\"Issue #\", ARTICLE.\"Page Number\"")};
}

QStringList allArticlesStatementOneLine()
{
    return {QStringLiteral("SELECT * FROM ARTICLE ORDER BY ARTICLE.\"Issue #\", ARTICLE.\"Page Number\"")};
}

QStringList articleKeywordsStatement(qint64 articleId)
{
    return {QStringLiteral("SELECT KEYWORD, UPPER(KEYWORD) AS KeyUp FROM KEYWORD WHERE (KEYWORD.\"Article ID\" = ")
                + QString::number(articleId) + QStringLiteral(")"),
            QStringLiteral("ORDER BY KEYWORD.\"KeyUp\"")};
}

} // namespace vantry
