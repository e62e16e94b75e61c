#pragma once
#include "core/QueryStatement.h"

#include <QString>
#include <QStringList>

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

// The condition lines of `lines` (none for the whole list) when the statement is,
// line for line, the query dialog's statement for a type, an issue, both or
// neither, or the main window's statement of every article; nothing otherwise.
std::optional<QStringList> typeAndIssueConditions(const QStringList& lines);
// The same statements read back into the dialog's criteria (none for the whole list).
std::optional<QueryCriteria> typeAndIssueCriteria(const QStringList& lines);

// The number of rows such a statement gives, from the stored counts; nothing
// for any other statement, or when the counts are missing, not a stored table
// or not the file's as it stands. The statement is then counted by the engine.
std::optional<qint64> storedArticleCount(Connection& connection, const QStringList& lines);

} // namespace vantry
