#pragma once
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

namespace vantry {

class Connection;
class Statement;

// One field of a side table's stamp: a whole number (or a text), and the value
// the tables' files show now when the stamp must match it.
struct StampField {
    StampField(QString fieldName, std::optional<QVariant> expectedValue = std::nullopt, bool isText = false)
        : name(std::move(fieldName)), expected(std::move(expectedValue)), text(isText)
    {
    }
    QString name;
    std::optional<QVariant> expected;
    bool text = false;
};

using StampPrepare = std::function<Statement(const QByteArray& sql)>;

// The one row of the stamp table `table` (in `schema`, empty for the main one)
// when each field is of its kind and holds its expected value; nothing when the
// table is missing, holds no row or more than one (none can be trusted then), or
// any field differs. Every side table is checked so before it is used.
std::optional<QVariantList> heldStamp(const StampPrepare& prepare, const QString& schema, const char* table,
                                      const std::vector<StampField>& fields, const QString& context);
std::optional<QVariantList> heldStamp(Connection& connection, const QString& schema, const char* table,
                                      const std::vector<StampField>& fields, const QString& context);

// The article file's change counter and the order digest its header holds, as
// the side tables are stamped with them; nothing when the file cannot tell them.
struct ArticleFileStamp {
    qint64 version = 0;
    qint64 order = 0;
};
std::optional<ArticleFileStamp> articleFileStamp(Connection& connection);

} // namespace vantry
