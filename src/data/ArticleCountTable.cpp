#include "data/ArticleCountTable.h"
#include "core/QueryStatement.h"
#include "data/Connection.h"
#include "data/Dialect.h"
#include "data/KeywordListTable.h"
#include "data/KeywordPostingTable.h"
#include "data/SideTableCache.h"
#include "data/SqlTokens.h"
#include "data/Statement.h"
#include "data/Statements.h"
#include "data/TableFileCheck.h"
#include "platform/Error.h"

#include <QRegularExpression>

namespace vantry {
namespace {

// The dialog's statements without a keyword or an author: two lines of SELECT
// and FROM, a line for each of type and issue, an empty line, the ORDER BY.
constexpr int kHeadLines = 2;
constexpr int kTailLines = 2;

// One row of two whole numbers, the file's change counter and the order digest,
// matching the file's header as it stands.
bool stampHolds(Connection& connection, const QString& schema, const QString& context)
{
    Statement stamp = connection.tryPrepare(QStringLiteral("SELECT \"Article File Version\", \"Article Order\" FROM %1.\"%2\"")
                                                .arg(schema, QLatin1String(kArticleCountStampTable))
                                                .toUtf8());
    if (stamp.isNull() || !stamp.step(context))
        return false;
    if (stamp.type(0) != Statement::Type::Integer || stamp.type(1) != Statement::Type::Integer)
        return false;
    const qint64 version = stamp.integer(0), order = stamp.integer(1);
    if (stamp.step(context))
        return false; // more than one stamp: none can be trusted
    const QString file = connection.tableFile(QStringLiteral("ARTICLE"));
    const auto state = tableFileState(file);
    return state && state->version && qint64(*state->version) == version && state->userVersion != 0
           && qint64(state->userVersion) == order;
}

} // namespace

std::optional<QStringList> typeAndIssueConditions(const QStringList& lines)
{
    if (!typeAndIssueCriteria(lines))
        return std::nullopt;
    static const QStringList whole = allArticlesStatement(), wholeInOneLine = allArticlesStatementOneLine();
    if (lines == whole || lines == wholeInOneLine)
        return QStringList();
    return lines.mid(kHeadLines, lines.size() - kHeadLines - kTailLines);
}

std::optional<QueryCriteria> typeAndIssueCriteria(const QStringList& lines)
{
    static const QStringList whole = allArticlesStatement(), wholeInOneLine = allArticlesStatementOneLine();
    if (lines == whole || lines == wholeInOneLine)
        return QueryCriteria();
    if (lines.size() < kHeadLines + kTailLines || lines.size() > kHeadLines + kTailLines + 2)
        return std::nullopt;
    const QStringList conditions = lines.mid(kHeadLines, lines.size() - kHeadLines - kTailLines);
    // Each line read back into the dialog's criteria; the statement built from them must be this one.
    QueryCriteria criteria;
    static const QRegularExpression issue(QStringLiteral(R"(^(?:WHERE |  AND )\(ARTICLE\."Issue #" = ([+-]?[0-9]+)\)$)"));
    for (const QString& line : conditions) {
        const QStringList values = sql::doubleQuotedValues(line);
        if (const QRegularExpressionMatch m = issue.match(line); m.hasMatch() && !criteria.issue) {
            criteria.issue = true;
            criteria.issueText = m.captured(1);
        } else if (values.size() == 2 && values[0] == QLatin1String("Article Type") && !criteria.type) {
            criteria.type = true;
            criteria.typeText = values[1];
        } else {
            return std::nullopt;
        }
    }
    if (buildQueryStatement(criteria).lines != lines)
        return std::nullopt;
    return criteria;
}

std::optional<qint64> storedArticleCount(Connection& connection, const QStringList& lines)
{
    const auto conditions = typeAndIssueConditions(lines);
    if (!conditions)
        return std::nullopt;
    const QString context = QStringLiteral("Reading the article counts of table ARTICLE");
    try {
        QString schema = connection.schemaOf(QStringLiteral("ARTICLE"));
        bool stored = false;
        try {
            // A view or a virtual table of that name is never read: the engine then counts the articles.
            requireStoredTable(connection, schema, QLatin1String(kArticleCountTable), context);
            requireStoredTable(connection, schema, QLatin1String(kArticleCountStampTable), context);
            stored = stampHolds(connection, schema, context);
        } catch (const Error&) {
        }
        if (!stored) {
            // Else the counts in the user's cache, whose file is this collection's as it stands.
            schema = cachedSideTables(connection);
            if (schema.isEmpty())
                return std::nullopt;
            requireStoredTable(connection, schema, QLatin1String(kArticleCountTable), context);
        }
        // The statement's own conditions, as the engine reads them, over the pairs: the counts
        // carry the article table's fields under its name, so each pair stands for its articles.
        const QString sql = QStringLiteral("SELECT coalesce(sum(\"Articles\"), 0) FROM %1.\"%2\" AS ARTICLE\n%3")
                                .arg(schema, QLatin1String(kArticleCountTable), translateStatement(*conditions));
        Statement count = connection.tryPrepare(sql.toUtf8());
        if (count.isNull() || !count.step(context) || count.type(0) != Statement::Type::Integer || count.integer(0) < 0)
            return std::nullopt;
        return count.integer(0);
    } catch (const Error&) {
        // A damaged side table is no reason to fail: the engine may still count the articles.
        return std::nullopt;
    }
}

} // namespace vantry
