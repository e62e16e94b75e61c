#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace vantry {

class Connection;

// The collection tool stores the query dialog's keyword list beside the keyword
// table: every keyword once without regard to case, the first form met, sorted.
// The list is read only while the file is the one the tool wrote: the stamp holds
// the file's change counter (which the engine moves with every change it writes)
// and the keyword table's last row at the time.
inline constexpr char kKeywordListTable[] = "KEYWORD_LIST";
inline constexpr char kKeywordListStampTable[] = "KEYWORD_LIST_STAMP";

// The first 100 bytes of a table file, when it is one.
std::optional<QByteArray> tableFileHeader(const QString& file);

// The change counter of a table file in rollback-journal mode, as its header
// holds it; nothing for a file that is no such database or whose header is not
// current (a write-ahead log took over its changes once).
std::optional<quint32> tableFileVersion(const QString& file);

// Both figures of a table file's header the side tables are stamped with, from
// one read: the change counter as above, and the user version. Nothing for a
// file that is no such database.
struct TableFileState {
    std::optional<quint32> version;
    qint32 userVersion = 0;
};
std::optional<TableFileState> tableFileState(const QString& file);

// The last row of the keyword table attached as `schema`; nothing when the engine refuses to tell.
std::optional<qint64> lastKeywordRow(Connection& connection, const QString& schema, const QString& context);

// The stored list when it is there and matches the keyword table; nothing when
// it is missing, not a stored table, out of date or not a list of that kind. The
// keyword table's own faults (no file, not a database) raise Error as a full read does.
std::optional<QStringList> readStoredKeywordList(Connection& connection);

} // namespace vantry
