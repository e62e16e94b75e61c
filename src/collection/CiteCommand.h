#pragma once
#include <QStringList>
#include <QTextStream>

namespace vantry {

// "cite DIR --format ris|bibtex|csl-json|csv|text [query criteria]": the citation of every
// article the criteria select, in the order the main window shows them.
// `args` start after the word "cite". Returns 0 on success, 1 when reading fails,
// 2 on a usage error.
int runCiteCommand(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace vantry
