#pragma once
#include <QStringList>
#include <QTextStream>

namespace vantry {

// "query DIR [--type T] [--issue N] [--author-id N] [--keyword K] [--search S]":
// prints the article statement the query dialog would compose for those
// criteria, then runs it on the collection in DIR and prints the matching
// articles and their count. `args` start after the word "query".
// Returns 0 on success, 1 when the statement fails, 2 on a usage error.
int runQueryCommand(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace vantry
