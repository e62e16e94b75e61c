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
// The tool's process: as above, and standard output is closed at the end. Output
// that did not all reach it (a full disk, a closed descriptor) is one line on
// standard error and status 1. `outputWasClosed` as claimStandardDescriptors() tells.
int collectionToolMain(const QStringList& arguments, bool outputWasClosed);

// Whether the command line runs a command that draws, which needs a
// QGuiApplication; help, version and usage errors never do.
bool collectionToolDraws(const QStringList& arguments);

// The tool's --help, and one command's (by name; empty for an unknown one).
QString collectionToolHelp();
QString collectionCommandHelp(const QString& command);

} // namespace vantry
