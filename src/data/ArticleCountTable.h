#pragma once
#include "core/QueryStatement.h"

#include <optional>

namespace vantry {

class Connection;

// The collection tool stores beside the articles how many there are of each
// pair of type and issue, one row per pair as the engine groups them (NULLs
// included). A query for a type, an issue, both or neither is then counted over
// those pairs instead of over every article. The stamp ties the counts to the
// file as written: its change counter, and the digest of the article order the
// file's header holds as its user version.
inline constexpr char kArticleCountTable[] = "ARTICLE_COUNT";
inline constexpr char kArticleCountStampTable[] = "ARTICLE_COUNT_STAMP";

// The number of articles of the type and issue ticked in `criteria` (neither:
// every article), from the stored counts; nothing when the criteria ask for more
// (an author, a keyword), or when the counts are missing, not a stored table or
// not the file's as it stands. The articles are then counted by the engine.
std::optional<qint64> storedArticleCount(Connection& connection, const QueryCriteria& criteria);

} // namespace vantry
