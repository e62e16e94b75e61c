#pragma once
#include "core/QueryStatement.h"
#include "data/ResultSet.h"

#include <optional>

namespace vantry {

class Connection;
struct ArticleTableFacts;

// The rows of a keyword query (a chosen keyword or a keyword search, perhaps
// with a type and an issue, no author) answered from the keyword postings in
// the statement's own order: by issue, page and "Article ID", the table's key.
// Nothing when the criteria are of another kind or the postings cannot be used;
// the statement itself is then run.
std::optional<KnownRows> knownKeywordRows(Connection& connection, const QueryCriteria& criteria,
                                          const ArticleTableFacts& table);

} // namespace vantry
