#include "data/KeywordListTable.h"
#include "data/Connection.h"
#include "data/DistinctTexts.h"
#include "data/SideTableCache.h"
#include "data/SideTableStamp.h"
#include "data/Statement.h"
#include "data/TableFileCheck.h"
#include "platform/Error.h"

#include <QFile>
#include <QtEndian>

namespace vantry {
namespace {

std::optional<QStringList> readList(Connection& connection, const QString& schema, const QString& context)
{
    Statement list = connection.tryPrepare(QStringLiteral("SELECT \"Keyword\" FROM %1.\"%2\" ORDER BY rowid")
                                               .arg(schema, QLatin1String(kKeywordListTable))
                                               .toUtf8());
    if (list.isNull())
        return std::nullopt;
    QStringList keywords;
    while (list.step(context))
        keywords.append(list.text(0));
    // Only a list of the kind the dialog makes: each keyword once without regard to case, sorted so.
    DistinctTexts check;
    for (const QString& keyword : keywords)
        check.add(keyword);
    if (check.size() != keywords.size() || check.sorted() != keywords)
        return std::nullopt;
    return keywords;
}

} // namespace

std::optional<qint64> lastKeywordRow(Connection& connection, const QString& schema, const QString& context)
{
    Statement last =
        connection.tryPrepare(QStringLiteral("SELECT coalesce(max(rowid), 0) FROM %1.\"KEYWORD\"").arg(schema).toUtf8());
    if (last.isNull() || !last.step(context))
        return std::nullopt;
    return last.integer(0);
}

std::optional<QByteArray> tableFileHeader(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    QByteArray head = f.read(100);
    if (head.size() < 100 || !head.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        return std::nullopt;
    return head;
}

std::optional<TableFileState> tableFileState(const QString& file)
{
    const std::optional<QByteArray> read = tableFileHeader(file);
    if (!read)
        return std::nullopt;
    const QByteArray& head = *read;
    TableFileState state;
    state.userVersion = qFromBigEndian<qint32>(head.constData() + 60);
    // Both format bytes at 1: rollback journal, where every written change moves the counter.
    const quint32 counter = qFromBigEndian<quint32>(head.constData() + 24);
    const quint32 validFor = qFromBigEndian<quint32>(head.constData() + 92);
    if (head[18] == 1 && head[19] == 1 && counter == validFor)
        state.version = counter;
    return state;
}

std::optional<quint32> tableFileVersion(const QString& file)
{
    const std::optional<TableFileState> state = tableFileState(file);
    return state ? state->version : std::nullopt;
}

// The list the tool stored beside the keywords, while its stamp holds.
static std::optional<QStringList> readToolsKeywordList(Connection& connection)
{
    const QString schema = connection.schemaOf(QStringLiteral("KEYWORD"));
    const QString context = QStringLiteral("Reading the keyword list of table KEYWORD");
    try {
        // A view or a virtual table of that name is never read: the list is then read from the keywords.
        requireStoredTable(connection, schema, QLatin1String(kKeywordListTable), context);
        requireStoredTable(connection, schema, QLatin1String(kKeywordListStampTable), context);
        // The file's change counter and the keyword table's last row, as the tool stamped them.
        const auto version = tableFileVersion(connection.tableFile(QStringLiteral("KEYWORD")));
        const auto lastRow = lastKeywordRow(connection, schema, context);
        if (!version || !lastRow
            || !heldStamp(connection, schema, kKeywordListStampTable,
                          {{QStringLiteral("File Version"), qint64(*version)}, {QStringLiteral("Last Row"), *lastRow}}, context))
            return std::nullopt;
        return readList(connection, schema, context);
    } catch (const Error&) {
        // A damaged list is no reason to fail: the keyword table itself may still read.
        return std::nullopt;
    }
}

std::optional<QStringList> readStoredKeywordList(Connection& connection)
{
    if (auto stored = readToolsKeywordList(connection))
        return stored;
    const QString context = QStringLiteral("Reading the keyword list of the cache");
    try {
        // The list in the user's cache, whose file is this collection's as it stands.
        const QString schema = cachedSideTables(connection);
        if (schema.isEmpty())
            return std::nullopt;
        requireStoredTable(connection, schema, QLatin1String(kKeywordListTable), context);
        return readList(connection, schema, context);
    } catch (const Error&) {
        // A damaged list is no reason to fail: the keyword table itself may still read.
        return std::nullopt;
    }
}

} // namespace vantry
