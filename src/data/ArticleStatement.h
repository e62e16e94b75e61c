#pragma once
#include "core/ArticleQuery.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>
#include <vector>

namespace vantry {

class Connection;
class Statement;

// What the engine documents of the article table (PRAGMA table_info, index_list
// and index_xinfo): its INTEGER PRIMARY KEY, and the orders its indexes give.
struct ArticleTableFacts {
    QString integerKey;              // empty without one
    bool issuePageIndex = false;     // an index leading with "Issue #", "Page Number"
    bool typeIssuePageIndex = false; // one leading with "Article Type", "Issue #", "Page Number"
    bool read = false;               // false when the table could not be read: nothing known
};
ArticleTableFacts articleTableFactsOf(Connection& connection);

// A statement's values by parameter name (":type"), bound, never spliced into its text.
struct BoundValues {
    std::vector<std::pair<QByteArray, QVariant>> values;
    void add(const char* name, const QVariant& value) { values.emplace_back(QByteArray(name), value); }
    // Binds each value whose name the statement holds.
    void bindTo(Statement& statement) const;
};

// An article query as the engine runs it, with what is known of it by construction.
struct RunStatement {
    QString sql;         // the whole statement
    QString body;        // the same without its ORDER BY: what is counted, what seeks read from
    QStringList orderBy; // the result columns it is ordered by, in that order
    BoundValues values;
    bool totalOrder = false; // the order ends in the table's INTEGER PRIMARY KEY: no two rows tie
    // Rows are counted at open and read in blocks as they are asked for: an index gives the
    // order (else the engine would sort the whole result for each block, so it is kept whole).
    bool streams = false;
    bool oneTable = false;   // ARTICLE alone: each article at most once
};

// The conditions of the type and issue ticked in `criteria`, over table ARTICLE
// (or what stands under that name), their values added to `values`.
QStringList typeAndIssueTerms(const QueryCriteria& criteria, BoundValues& values);

// The LIKE pattern and escape sign (empty for none) of a keyword search or a chosen keyword.
struct KeywordPattern {
    QString pattern;
    QString escape;
};
KeywordPattern keywordPatternOf(const QueryCriteria& criteria);

// The statement for `query` (the whole list or criteria; Find's ids are read by
// key). `blank` parts its clauses; tests reword it to show that nothing reads it.
RunStatement runStatementOf(const ArticleQuery& query, const ArticleTableFacts& table,
                            const QString& blank = QStringLiteral("\n"));
// A statement given as text, of which nothing is known: its rows are kept as they come.
RunStatement runStatementOfText(const QString& sql);

} // namespace vantry
