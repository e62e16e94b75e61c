#pragma once
#include <QByteArray>
#include <QString>

namespace vantry::testing {

// Table files that are valid but hostile, as a copied disc can hold them. Each
// replaces `file`.

// The table as a view: `select` is the view's SELECT (it may recurse for ever).
void writeView(const QString& file, const QByteArray& table, const QByteArray& select);
// The table as an FTS5 virtual table with the given column names.
void writeVirtualTable(const QString& file, const QByteArray& table, const QByteArray& columns);
// Runs `sql` on the file as it stands (a table with a computed field, say).
void execOnFile(const QString& file, const QByteArray& sql);

// Turns the file into write-ahead-log mode. With `changesInLog`, one more
// statement `change` is made and the log beside the file keeps it (as a disc
// copied while a program had the table open); without, the log is gone and the
// file alone holds the table, still marked for the log.
void makeWalMode(const QString& file, bool changesInLog, const QByteArray& change = {});
// Leaves a hot rollback journal beside the file: `change` was begun and never
// finished (copied while it ran). Returns whether the journal carries its mark.
bool leaveHotJournal(const QString& file, const QByteArray& change);

} // namespace vantry::testing
