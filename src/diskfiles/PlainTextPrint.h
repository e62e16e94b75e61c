#pragma once
#include <QStringList>

class QPrinter;

namespace vantry {

// Lines longer than this are cut before printing.
inline constexpr int MaxPrintedLineLength = 255;

// The lines of a text as printed: a line end closes its line, so a text that
// ends in one has no empty line after it (that line alone could start a page).
// Paragraph and line separators of a text control's selection are line ends.
QStringList printedLines(const QString& text);

// Prints the lines as plain text in the printer's font, not the screen's: a new page
// when one is full, a line wider than the page continued on the next printed line.
// The job has no title. Throws Error when the printer cannot be started.
void printPlainLines(const QStringList& lines, QPrinter& printer);

} // namespace vantry
