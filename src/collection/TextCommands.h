#pragma once
#include <QStringList>

class QTextStream;

namespace vantry {

// vantry-collection text and find (their ToolCommands are textCommand() and
// findCommand()); `arguments` start after the command's name.
// vantry-collection text DIR [--full]: writes TEXT.XDB from the article PDFs.
int runTextCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
// vantry-collection find DIR TEXT [--limit N]: the ranked matches, one a line,
// tab-separated: article id, issue, title, snippet. Exit 0 also without matches.
int runFindCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace vantry
