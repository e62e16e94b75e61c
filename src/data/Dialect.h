#pragma once
#include <QString>
#include <QStringList>

namespace vantry {

// Turns a statement written in the program's local SQL into SQLite's:
// a double-quoted token right after "name." is a field name; every other
// double-quoted token is a string value (a doubled double quote stands for one);
// an ORDER BY item "table."alias"" naming a select-list alias orders by that alias.
QString translateStatement(const QStringList& lines);

} // namespace vantry
