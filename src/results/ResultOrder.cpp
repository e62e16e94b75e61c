#include "results/ResultOrder.h"
#include "data/Connection.h"
#include "data/Dialect.h"
#include "data/FieldNames.h"

namespace vantry {
namespace {

QString quotedName(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// What a column sorts by. Month and year follow the issue; names and texts
// sort without regard to case.
QString sortKey(int column)
{
    switch (column) {
    case PageColumn: return quotedName(field::PageNumber);
    case TypeColumn: return quotedName(field::ArticleType) + QStringLiteral(" COLLATE NOCASE");
    case TitleColumn: return quotedName(field::Title) + QStringLiteral(" COLLATE NOCASE");
    case AuthorsColumn:
        return QStringLiteral("(SELECT %1 FROM AUTHOR WHERE %2 = L.%3) COLLATE NOCASE")
            .arg(quotedName(field::AuthorName), quotedName(field::AuthorId), quotedName(field::Author1));
    case IssueColumn:
    case MonthYearColumn:
    default: return quotedName(field::Issue);
    }
}

} // namespace

QString sortingStatement(const QStringList& baseLines, int column, Qt::SortOrder order)
{
    QString base = translateStatement(baseLines).trimmed();
    while (base.endsWith(QLatin1Char(';')))
        base.chop(1);
    // The base on lines of its own: it may end in a line comment. Its rows are
    // numbered in the order it gives them, before the new order is applied.
    return QStringLiteral("SELECT pos, id FROM (SELECT row_number() OVER () - 1 AS pos, L.%1 AS id, %2 AS k FROM (\n%3\n) AS L)"
                          " ORDER BY k %4, pos")
        .arg(quotedName(field::ArticleId), sortKey(column), base,
             order == Qt::DescendingOrder ? QStringLiteral("DESC") : QStringLiteral("ASC"));
}

std::vector<ListEntry> readSortedOrder(Connection& connection, const QStringList& baseLines, int column,
                                       Qt::SortOrder order)
{
    Statement statement = connection.prepare(sortingStatement(baseLines, column, order));
    std::vector<ListEntry> entries;
    while (statement.step(QStringLiteral("Sorting the list")))
        entries.push_back({int(statement.integer(0)), statement.integer(1)});
    return entries;
}

} // namespace vantry
