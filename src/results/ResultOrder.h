#pragma once
#include "core/WorkProgress.h"
#include "data/AuthorDirectory.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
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

// The statement that gives every row of the main window's statement `baseLines`,
// in the order the main window reads them, as (article id, the fields `column`'s
// key is made of, its columns).
QString sortKeyStatement(const QStringList& baseLines, int column);

// Every row of `baseLines` as (position, article id), ordered by `column`'s key
// (see ListSortKeys.h: numbers by value, a "Disk" row's size after the pages,
// titles and types naturally without regard to case, authors by family name,
// looked up in `authors`); rows that tie keep the main window's order, in either
// direction. Sorted here from the keys alone, a few bytes a row. `expectedRows`
// (the list's count) only saves regrowing. `progress`, when given, hears every so
// often of the work done out of twice the rows: the rows read, then the sort's
// passes over them (first at none, last at all); when it answers false,
// WorkCancelled is raised. Raises Error when the engine fails. With `rankedIds`
// the rows are those ARTICLE rows in that order (Find's matches), and
// `baseLines` is not read; the same for the two below.
std::vector<ListEntry> readSortedOrder(Connection& connection, const QStringList& baseLines, int column,
                                       Qt::SortOrder order, const AuthorList& authors, qsizetype expectedRows = 0,
                                       const WorkProgress& progress = {}, const std::vector<qint64>* rankedIds = nullptr);
// The same order from the ranks stored by the tool or in the user's cache (a sort
// of integers); nothing when there are none that match the tables and `authors`.
std::optional<std::vector<ListEntry>> sortedByStoredRanks(Connection& connection, const QStringList& baseLines, int column,
                                                         Qt::SortOrder order, const AuthorList& authors,
                                                         qsizetype expectedRows = 0, const WorkProgress& progress = {},
                                                         const std::vector<qint64>* rankedIds = nullptr);
// The same order from each row's key, read and sorted here.
std::vector<ListEntry> readSortedFromKeys(Connection& connection, const QStringList& baseLines, int column,
                                          Qt::SortOrder order, const AuthorList& authors, qsizetype expectedRows = 0,
                                          const WorkProgress& progress = {}, const std::vector<qint64>* rankedIds = nullptr);

} // namespace vantry
