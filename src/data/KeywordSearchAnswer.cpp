#include "data/KeywordSearchAnswer.h"
#include "data/ArticleStatement.h"
#include "data/Connection.h"
#include "data/FieldNames.h"
#include "data/KeywordPostingTable.h"
#include "data/Statement.h"
#include "platform/Error.h"

#include <QSet>

#include <algorithm>

namespace vantry {
namespace {

// The articles among `ids` of the criteria's type and issue, in the same order, as the engine compares them.
std::optional<std::vector<qint64>> narrowed(Connection& connection, std::vector<qint64> ids, const QueryCriteria& criteria)
{
    BoundValues values;
    const QStringList terms = typeAndIssueTerms(criteria, values);
    if (terms.isEmpty())
        return ids;
    Statement chosen = connection.tryPrepare(QStringLiteral("SELECT rowid FROM %1.\"ARTICLE\" AS ARTICLE WHERE %2")
                                                 .arg(connection.schemaOf(QStringLiteral("ARTICLE")),
                                                      terms.join(QLatin1String(" AND ")))
                                                 .toUtf8());
    if (chosen.isNull())
        return std::nullopt;
    values.bindTo(chosen);
    QSet<qint64> wanted;
    while (chosen.step(QStringLiteral("Reading the articles of a type and issue")))
        wanted.insert(chosen.integer(0));
    ids.erase(std::remove_if(ids.begin(), ids.end(), [&wanted](qint64 id) { return !wanted.contains(id); }), ids.end());
    return ids;
}

} // namespace

std::optional<KnownRows> knownKeywordRows(Connection& connection, const QueryCriteria& criteria,
                                          const ArticleTableFacts& table)
{
    // The postings list each keyword's articles by issue, page and id: the statement's
    // order when the id is the key that ends it.
    if (!(criteria.keyword || criteria.search) || criteria.author
        || table.integerKey.compare(field::ArticleId, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    try {
        connection.attachTable(QStringLiteral("ARTICLE"));
        connection.attachTable(QStringLiteral("KEYWORD"));
        const KeywordPattern like = keywordPatternOf(criteria);
        auto ids = postedArticles(connection, like.pattern, like.escape);
        if (!ids)
            return std::nullopt;
        ids = narrowed(connection, std::move(*ids), criteria);
        if (!ids)
            return std::nullopt;
        return KnownRows{QStringLiteral(R"(SELECT ARTICLE.* FROM ARTICLE WHERE ARTICLE."Article ID" = ?1)"), std::move(*ids)};
    } catch (const Error&) {
        // The statement itself reports what is wrong with the tables.
        return std::nullopt;
    }
}

} // namespace vantry
