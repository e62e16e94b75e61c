/*
 * Reads the single stamp row of a side table, accepting it only when each field has the right kind
 * and any expected value, and reads from the article file the two numbers such stamps hold. The
 * Connection overload only wraps tryPrepare and hands over to the general one, so both make the
 * same checks. A failed check gives an empty optional, while an engine failure during a step
 * raises an error.
 */
#include "data/SideTableStamp.h"
#include "data/Connection.h"
#include "data/KeywordListTable.h"
#include "data/Statement.h"

#include <QStringList>

namespace vantry {

std::optional<QVariantList> heldStamp(const StampPrepare& prepare, const QString& schema, const char* table,
                                      const std::vector<StampField>& fields, const QString& context)
{
    QStringList names;
    for (const StampField& f : fields)
        names << QLatin1Char('"') + f.name + QLatin1Char('"');
    // Fields A and B of table T in schema s give SELECT "A", "B" FROM s."T"; the schema itself
    // goes in unquoted.
    Statement stamp = prepare(QStringLiteral("SELECT %1 FROM %2\"%3\"")
                                  .arg(names.join(QStringLiteral(", ")),
                                       schema.isEmpty() ? QString() : schema + QLatin1Char('.'), QLatin1String(table))
                                  .toUtf8());
    if (stamp.isNull() || !stamp.step(context))
        return std::nullopt;
    QVariantList row;
    for (int i = 0; i < int(fields.size()); ++i) {
        const StampField& f = fields[size_t(i)];
        // Asked before the value is read, since reading may convert it and leave its type
        // undefined. NULL or a real number is refused here.
        if (stamp.type(i) != (f.text ? Statement::Type::Text : Statement::Type::Integer))
            return std::nullopt;
        const QVariant value = f.text ? QVariant(stamp.text(i)) : QVariant(stamp.integer(i));
        // A field without an expected value is checked for its kind only; the caller gets its
        // value in field order.
        if (f.expected && value != *f.expected)
            return std::nullopt;
        row << value;
    }
    if (stamp.step(context))
        return std::nullopt; // more than one stamp: none can be trusted
    return row;
}

std::optional<QVariantList> heldStamp(Connection& connection, const QString& schema, const char* table,
                                      const std::vector<StampField>& fields, const QString& context)
{
    return heldStamp([&connection](const QByteArray& sql) { return connection.tryPrepare(sql); }, schema, table, fields,
                     context);
}

std::optional<ArticleFileStamp> articleFileStamp(Connection& connection)
{
    connection.attachTable(QStringLiteral("ARTICLE"));
    const auto state = tableFileState(connection.tableFile(QStringLiteral("ARTICLE")));
    // A file the tool did not write carries no order digest: 0 matches no stamp.
    if (!state || !state->version || state->userVersion == 0)
        return std::nullopt;
    return ArticleFileStamp{qint64(*state->version), qint64(state->userVersion)};
}

} // namespace vantry
