#include "data/KeywordSearchAnswer.h"
#include "core/QueryStatement.h"
#include "data/Connection.h"
#include "data/KeywordPostingTable.h"
#include "data/SqlTokens.h"
#include "data/Statement.h"
#include "platform/Error.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace vantry {
namespace {

// The dialog's keyword statements have seven lines, the LIKE on the fifth, and
// a line more for each of type and issue.
constexpr int kShortestStatement = 7;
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
    // Either index gives that order once its leading equalities are fixed; the engine sorts after any other walk.
    static const QRegularExpression walk(
        QStringLiteral(R"(^(SCAN ARTICLE USING INDEX ARTICLE_ISSUE_PAGE|SEARCH ARTICLE USING INDEX ARTICLE_(TYPE_)?ISSUE_PAGE \(.*\))$)"));
    Statement plan = connection.tryPrepare("EXPLAIN QUERY PLAN " + sql.toUtf8());
    if (plan.isNull())
        return false;
    bool first = true, walksIndex = false;
    while (plan.step(QStringLiteral("Planning the keyword statement"))) {
        const QByteArrayView detail = plan.bytes(3);
        if (detail.contains("TEMP B-TREE"))
            return false;
        if (first)
            walksIndex = walk.match(QString::fromUtf8(detail)).hasMatch();
        first = false;
    }
    return walksIndex;
}

// The articles among `ids` of that type and issue, in the same order, as the engine compares them.
std::optional<std::vector<qint64>> narrowed(Connection& connection, std::vector<qint64> ids, const KeywordStatement& s)
{
    if (!s.type && !s.issue)
        return ids;
    QStringList conditions;
    if (s.type)
        conditions << QStringLiteral(R"("Article Type" = ?1)");
    if (s.issue)
        conditions << QStringLiteral(R"("Issue #" = ?2)");
    Statement chosen = connection.tryPrepare(QStringLiteral("SELECT rowid FROM %1.\"ARTICLE\" WHERE %2")
                                                 .arg(connection.schemaOf(QStringLiteral("ARTICLE")),
                                                      conditions.join(QLatin1String(" AND ")))
                                                 .toUtf8());
    if (chosen.isNull())
        return std::nullopt;
    if (s.type)
        chosen.bind(1, *s.type);
    if (s.issue)
        chosen.bind(2, *s.issue);
    QSet<qint64> wanted;
    while (chosen.step(QStringLiteral("Reading the articles of a type and issue")))
        wanted.insert(chosen.integer(0));
    ids.erase(std::remove_if(ids.begin(), ids.end(), [&wanted](qint64 id) { return !wanted.contains(id); }), ids.end());
    return ids;
}

} // namespace

std::optional<KeywordStatement> keywordStatementOf(const QStringList& lines)
{
    if (lines.size() < kShortestStatement || lines.size() > kShortestStatement + 2)
        return std::nullopt;
    // The field name, the pattern and perhaps the escape sign, read as the dialect reads them.
    const QStringList quoted = sql::doubleQuotedValues(lines[kLikeLine]);
    if (quoted.size() < 2 || quoted.size() > 3)
        return std::nullopt;
    KeywordStatement statement{{quoted[1], quoted.size() == 3 ? quoted[2] : QString()}, {}, {}};

    // Between the LIKE and the empty line: the type, then the issue, as the dialog adds them.
    QueryCriteria criteria;
    for (qsizetype at = kLikeLine + 1; at < lines.size() - 2; ++at) {
        const QString& line = lines[at];
        static const QRegularExpression issue(QStringLiteral(R"(^  AND \(ARTICLE\."Issue #" = ([+-]?[0-9]+)\)$)"));
        const QStringList values = sql::doubleQuotedValues(line);
        if (const QRegularExpressionMatch m = issue.match(line); m.hasMatch()) {
            bool ok = false;
            statement.issue = m.captured(1).toLongLong(&ok);
            if (!ok)
                return std::nullopt; // beyond a whole number the engine reads it otherwise
            criteria.issue = true;
            criteria.issueText = m.captured(1);
        } else if (values.size() == 2 && values[0] == QLatin1String("Article Type")) {
            statement.type = values[1];
            criteria.type = true;
            criteria.typeText = values[1];
        } else {
            return std::nullopt;
        }
    }

    // Only a statement the dialog builds for its criteria, line for line.
    const KeywordCondition& like = statement.like;
    if (like.escape.isEmpty() && like.pattern.size() >= 2 && like.pattern.startsWith(QLatin1Char('%'))
        && like.pattern.endsWith(QLatin1Char('%'))) {
        QueryCriteria search = criteria;
        search.search = true;
        search.searchText = like.pattern.mid(1, like.pattern.size() - 2);
        if (buildQueryStatement(search).lines == lines)
            return statement;
    }
    if (like.escape.size() > 1)
        return std::nullopt;
    QueryCriteria chosen = criteria;
    chosen.keyword = true;
    chosen.keywordText = like.escape.isEmpty() ? like.pattern : withoutEscapes(like.pattern, like.escape[0]);
    if (buildQueryStatement(chosen).lines == lines)
        return statement;
    return std::nullopt;
}

std::optional<KnownRows> knownKeywordRows(Connection& connection, const QStringList& lines, const QString& sql)
{
    const auto statement = keywordStatementOf(lines);
    if (!statement)
        return std::nullopt;
    try {
        connection.attachTable(QStringLiteral("ARTICLE"));
        connection.attachTable(QStringLiteral("KEYWORD"));
        if (!readsInArticleOrder(connection, sql))
            return std::nullopt;
        auto ids = postedArticles(connection, statement->like.pattern, statement->like.escape);
        if (!ids)
            return std::nullopt;
        ids = narrowed(connection, std::move(*ids), *statement);
        if (!ids)
            return std::nullopt;
        return KnownRows{QStringLiteral(R"(SELECT ARTICLE.* FROM ARTICLE WHERE ARTICLE."Article ID" = ?1)"), std::move(*ids)};
    } catch (const Error&) {
        // The statement itself reports what is wrong with the tables.
        return std::nullopt;
    }
}

} // namespace vantry
