#pragma once
#include <QString>

#include <optional>

namespace vantry {

// "like:ID" asks Find for the articles most like article ID: its most telling
// words (Xapian's expand set from its own terms), any of them, the more the
// better, the article itself left out.
inline const QString kSimilarPrefix = QStringLiteral("like:");

// The article id of a search text "like:ID", or none.
std::optional<qint32> similarArticleId(const QString& searchText);
// The search text for the articles like `articleId`.
inline QString similarSearchText(qint32 articleId) { return kSimilarPrefix + QString::number(articleId); }

} // namespace vantry
