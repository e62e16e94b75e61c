#pragma once
#include <QStringList>

namespace vantry {

// S1: all articles by issue and page, as two lines.
QStringList allArticlesStatement();
// S1 on one line, as the article query carries it from start-up.
QStringList allArticlesStatementOneLine();
// S2: the keywords of one article in case-insensitive order.
QStringList articleKeywordsStatement(qint64 articleId);

} // namespace vantry
