#pragma once
#include <QStringList>
#include <QTextStream>

namespace vantry {

// vantry-collection query (its ToolCommand is queryCommand()): prints the article
// statement the query dialog would compose for the criteria, then runs it on
// the collection in DIR and prints the matching articles and their count.
// `args` start after the word "query". Returns 0 on success, 1 when the
// statement fails, 2 on a usage error.
int runQueryCommand(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace vantry
