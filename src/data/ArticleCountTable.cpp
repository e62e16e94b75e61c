#include "data/ArticleCountTable.h"
#include "data/ArticleStatement.h"
#include "data/Connection.h"
#include "data/SideTableCache.h"
#include "data/SideTableStamp.h"
#include "data/Statement.h"
#include "data/TableFileCheck.h"
#include "platform/Error.h"

namespace vantry {

std::optional<qint64> storedArticleCount(Connection& connection, const QueryCriteria& criteria)
{
    if (criteria.author || criteria.keyword || criteria.search)
        return std::nullopt;
    const QString context = QStringLiteral("Reading the article counts of table ARTICLE");
    try {
        QString schema = connection.schemaOf(QStringLiteral("ARTICLE"));
        bool stored = false;
        try {
            // A view or a virtual table of that name is never read: the engine then counts the articles.
            requireStoredTable(connection, schema, QLatin1String(kArticleCountTable), context);
            requireStoredTable(connection, schema, QLatin1String(kArticleCountStampTable), context);
            const auto file = articleFileStamp(connection);
            stored = file
                     && heldStamp(connection, schema, kArticleCountStampTable,
                                  {{QStringLiteral("Article File Version"), file->version},
                                   {QStringLiteral("Article Order"), file->order}},
                                  context);
        } catch (const Error&) {
        }
        if (!stored) {
            // Else the counts in the user's cache, whose file is this collection's as it stands.
            schema = cachedSideTables(connection);
            if (schema.isEmpty())
                return std::nullopt;
            requireStoredTable(connection, schema, QLatin1String(kArticleCountTable), context);
        }
        // The query's own conditions over the pairs: the counts carry the article table's
        // fields under its name, so each pair stands for its articles.
        BoundValues values;
        const QStringList terms = typeAndIssueTerms(criteria, values);
        QString sql = QStringLiteral("SELECT coalesce(sum(\"Articles\"), 0) FROM %1.\"%2\" AS ARTICLE")
                          .arg(schema, QLatin1String(kArticleCountTable));
        if (!terms.isEmpty())
            sql += QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
        Statement count = connection.tryPrepare(sql.toUtf8());
        if (count.isNull())
            return std::nullopt;
        values.bindTo(count);
        if (!count.step(context) || count.type(0) != Statement::Type::Integer || count.integer(0) < 0)
            return std::nullopt;
        return count.integer(0);
    } catch (const Error&) {
        // A damaged side table is no reason to fail: the engine may still count the articles.
        return std::nullopt;
    }
}

} // namespace vantry
