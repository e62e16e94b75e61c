#pragma once
#include "core/WorkProgress.h"
#include "core/ArticleQuery.h"
#include "data/ArticleStatement.h"
#include "data/AuthorDirectory.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace vantry {

class Connection;
class Query;

// The main window's list as a sort reads it: the statement it runs, with its
// values, and the query value it was made from. A statement given as text (a
// test's, a tool's own) runs as it stands and takes no shortcut.
struct ListSource {
    RunStatement run;
    std::optional<ArticleQuery> query;

    ListSource() = default;
    // A statement given as text, run as it stands (implicit, as the lines are the list).
    ListSource(const QStringList& lines); // NOLINT(google-explicit-constructor)
    static ListSource of(const Query& articles);
    // The list of `query` as the main window's query would run it on `connection`.
    static ListSource of(Connection& connection, const ArticleQuery& query);
    // Find's matches, in rank order, read by id; null for a list a statement gives.
    const std::vector<qint64>* rankedIds() const;
};

// The columns of the result list, in the order they are shown.
enum ListColumn { IssueColumn, MonthYearColumn, PageColumn, TypeColumn, TitleColumn, AuthorsColumn, ListColumnCount };

// One article of a sorted list: its place in the main window's list and its id.
struct ListEntry {
    int position = 0;
    qint64 articleId = 0;
};

// Every row of `source` as (position, article id), ordered by `column`'s key
// (see ListSortKeys.h: numbers by value, a "Disk" row's size after the pages,
// titles and types naturally without regard to case, authors by family name,
// looked up in `authors`); rows that tie keep the main window's order, in either
// direction. Sorted here from the keys alone, a few bytes a row. `expectedRows`
// (the list's count) only saves regrowing. `progress`, when given, hears every so
// often of the work done out of twice the rows: the rows read, then the sort's
// passes over them (first at none, last at all); when it answers false,
// WorkCancelled is raised. Raises Error when the engine fails. For Find's
// matches the rows are those ARTICLE rows in rank order; the same for the two below.
std::vector<ListEntry> readSortedOrder(Connection& connection, const ListSource& source, int column,
                                       Qt::SortOrder order, const AuthorList& authors, qsizetype expectedRows = 0,
                                       const WorkProgress& progress = {});
// The same order from the ranks stored by the tool or in the user's cache (a sort
// of integers); nothing when there are none that match the tables and `authors`.
std::optional<std::vector<ListEntry>> sortedByStoredRanks(Connection& connection, const ListSource& source, int column,
                                                         Qt::SortOrder order, const AuthorList& authors,
                                                         qsizetype expectedRows = 0, const WorkProgress& progress = {});
// The same order from each row's key, read and sorted here.
std::vector<ListEntry> readSortedFromKeys(Connection& connection, const ListSource& source, int column,
                                          Qt::SortOrder order, const AuthorList& authors, qsizetype expectedRows = 0,
                                          const WorkProgress& progress = {});

} // namespace vantry
