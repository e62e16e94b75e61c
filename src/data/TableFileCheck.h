#pragma once
#include <QString>


namespace vantry {

class Connection;

// Raises an Error (with `context` in front) for a table file that cannot be read
// as it stands because of a journal beside it: a rollback journal of a change
// that was never finished, or a write-ahead log holding changes not yet in the
// file. Tables are opened immutable, so that nothing is written or created
// beside them; the engine would then ignore such a journal and show an old or
// half-changed table.
void requireNoPendingJournal(const QString& tableFile, const QString& context);

// Raises an Error unless the attached `schema` holds a stored table named
// `table` (or, for the text index, its full-text table): a view or a virtual
// table can make a statement run or grow without end, and so can a field
// computed as it is read.
void requireStoredTable(Connection& connection, const QString& schema, const QString& table, const QString& context);

} // namespace vantry
