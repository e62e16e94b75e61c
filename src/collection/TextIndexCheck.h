#pragma once
#include <QStringList>

namespace vantry {

// What is wrong with the text index of `dir`, one text a problem: an old
// TEXT.DB, a TEXT.XDB the program cannot read, articles whose PDF is there but
// whose text is not, PDFs changed since their text was taken, articles without
// a document. Nothing when there is no text index. Raises Error when the
// tables cannot be read.
QStringList textIndexProblems(const QString& dir);

} // namespace vantry
