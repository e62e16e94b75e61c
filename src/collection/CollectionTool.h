#pragma once
#include <QStringList>

class QTextStream;

namespace vantry {

// vantry-collection COMMAND ...: the arguments without the program name.
// Help and version go to `out`, usage errors and failures to `err`. Returns the
// exit status: 0 done, 1 findings or a failure, 2 a usage error.
int runCollectionTool(const QStringList& arguments, QTextStream& out, QTextStream& err);
// The same on standard output and standard error.
int runCollectionTool(const QStringList& arguments);

// Whether the command line runs a command that draws, which needs a
// QGuiApplication; help, version and usage errors never do.
bool collectionToolDraws(const QStringList& arguments);

// The tool's --help, and one command's (by name; empty for an unknown one).
QString collectionToolHelp();
QString collectionCommandHelp(const QString& command);

} // namespace vantry
