/*
 * Builds the SQL for listing articles and one article's keywords as lists of lines, with issue and
 * page order shared by both article forms.
 */
#include "data/Statements.h"
#include "data/FieldNames.h"

namespace vantry {
namespace {

QString issueAndPageOrder()
{
    return QStringLiteral("ORDER BY %1, %2")
        .arg(field::inTable(QStringLiteral("ARTICLE"), field::Issue),
             field::inTable(QStringLiteral("ARTICLE"), field::PageNumber));
}

} // namespace

QStringList allArticlesStatement() { return {QStringLiteral("SELECT * FROM ARTICLE"), issueAndPageOrder()}; }

// The space after ARTICLE parts it from ORDER BY, as no line break does here.
QStringList allArticlesStatementOneLine() { return {QStringLiteral("SELECT * FROM ARTICLE ") + issueAndPageOrder()}; }

QStringList articleKeywordsStatement(qint64 articleId)
{
    // The id goes in as plain digits: 7 ends the condition with "= 7)".
    return {QStringLiteral("SELECT KEYWORD, UPPER(KEYWORD) AS KeyUp FROM KEYWORD WHERE (%1 = %2)")
                .arg(field::inTable(QStringLiteral("KEYWORD"), field::ArticleId))
                .arg(articleId),
            QStringLiteral("ORDER BY KEYWORD.\"KeyUp\"")};
}

} // namespace vantry
