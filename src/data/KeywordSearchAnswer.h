#pragma once
#include "data/ResultSet.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vantry {

class Connection;

// The LIKE condition of a query dialog's keyword statement: a keyword search or
// a chosen keyword.
struct KeywordCondition {
    QString pattern;
    QString escape; // empty for none
};

// A dialog's keyword statement: the condition, and the type and issue it may also ask for.
struct KeywordStatement {
    KeywordCondition like;
    std::optional<QString> type;
    std::optional<qint64> issue;
};

// The statement's criteria when `lines` are exactly the dialog's statement for
// them, with no author; nothing for any other statement.
std::optional<KeywordStatement> keywordStatementOf(const QStringList& lines);

// The rows of such a statement answered from the keyword postings, in the order
// the engine gives them for `sql` (the statement as translated); nothing when
// the statement is of another kind, the postings cannot be used, or the engine
// would give its rows in another order. The statement itself is then run.
std::optional<KnownRows> knownKeywordRows(Connection& connection, const QStringList& lines, const QString& sql);

} // namespace vantry
