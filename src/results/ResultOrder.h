#pragma once
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

namespace vantry {

class Connection;

// The columns of the result list, in the order they are shown.
enum ListColumn { IssueColumn, MonthYearColumn, PageColumn, TypeColumn, TitleColumn, AuthorsColumn, ListColumnCount };

// One article of a sorted list: its place in the main window's list and its id.
struct ListEntry {
    int position = 0;
    qint64 articleId = 0;
};

// The statement (engine SQL) that gives every row of the main window's statement
// `baseLines` as (position, article id), ordered by `column`; rows that tie keep
// the main window's order.
QString sortingStatement(const QStringList& baseLines, int column, Qt::SortOrder order);

// Runs the sorting statement: a few bytes a row, never the rows themselves.
std::vector<ListEntry> readSortedOrder(Connection& connection, const QStringList& baseLines, int column,
                                       Qt::SortOrder order);

} // namespace vantry
