#include "data/KeywordSearchAnswer.h"
#include "core/QueryStatement.h"
#include "data/Connection.h"
#include "data/KeywordPostingTable.h"
#include "data/SqlTokens.h"
#include "data/Statement.h"
#include "platform/Error.h"

namespace vantry {
namespace {

// The dialog's keyword statements have seven lines, the LIKE on the fifth.
constexpr int kStatementLines = 7;
constexpr int kLikeLine = 4;

QString withoutEscapes(const QString& pattern, QChar escape)
{
    QString text;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == escape && i + 1 < pattern.size())
            ++i;
        text += pattern[i];
    }
    return text;
}

// The postings give the articles in the order of the index on "Issue #" and
// "Page Number", ties by id. The engine gives its rows in that order only when it
// walks that index with nothing sorted afterwards.
bool readsInArticleOrder(Connection& connection, const QString& sql)
{
    Statement plan = connection.tryPrepare("EXPLAIN QUERY PLAN " + sql.toUtf8());
    if (plan.isNull())
        return false;
    bool first = true, walksIndex = false;
    while (plan.step(QStringLiteral("Planning the keyword statement"))) {
        const QByteArrayView detail = plan.bytes(3);
        if (detail.contains("TEMP B-TREE"))
            return false;
        if (first)
            walksIndex = detail == QByteArrayView("SCAN ARTICLE USING INDEX ARTICLE_ISSUE_PAGE");
        first = false;
    }
    return walksIndex;
}

} // namespace

std::optional<KeywordCondition> keywordConditionOf(const QStringList& lines)
{
    if (lines.size() != kStatementLines)
        return std::nullopt;
    // The field name, the pattern and perhaps the escape sign, read as the dialect reads them.
    const QString& line = lines[kLikeLine];
    QStringList quoted;
    for (const sql::Token& token : sql::tokenize(line))
        if (token.kind == sql::TokenKind::DoubleQuoted && token.terminated)
            quoted.append(sql::unquoted(line, token));
    if (quoted.size() < 2 || quoted.size() > 3)
        return std::nullopt;
    const KeywordCondition condition{quoted[1], quoted.size() == 3 ? quoted[2] : QString()};

    // Only a statement the dialog builds for its criteria, line for line.
    if (condition.escape.isEmpty() && condition.pattern.size() >= 2 && condition.pattern.startsWith(QLatin1Char('%'))
        && condition.pattern.endsWith(QLatin1Char('%'))) {
        QueryCriteria search;
        search.search = true;
        search.searchText = condition.pattern.mid(1, condition.pattern.size() - 2);
        if (buildQueryStatement(search).lines == lines)
            return condition;
    }
    if (condition.escape.size() > 1)
        return std::nullopt;
    QueryCriteria chosen;
    chosen.keyword = true;
    chosen.keywordText = condition.escape.isEmpty() ? condition.pattern : withoutEscapes(condition.pattern, condition.escape[0]);
    if (buildQueryStatement(chosen).lines == lines)
        return condition;
    return std::nullopt;
}

std::optional<KnownRows> knownKeywordRows(Connection& connection, const QStringList& lines, const QString& sql)
{
    const auto condition = keywordConditionOf(lines);
    if (!condition)
        return std::nullopt;
    try {
        connection.attachTable(QStringLiteral("ARTICLE"));
        connection.attachTable(QStringLiteral("KEYWORD"));
        if (!readsInArticleOrder(connection, sql))
            return std::nullopt;
        auto ids = postedArticles(connection, condition->pattern, condition->escape);
        if (!ids)
            return std::nullopt;
        return KnownRows{QStringLiteral(R"(SELECT ARTICLE.* FROM ARTICLE WHERE ARTICLE."Article ID" = ?1)"), std::move(*ids)};
    } catch (const Error&) {
        // The statement itself reports what is wrong with the tables.
        return std::nullopt;
    }
}

} // namespace vantry
