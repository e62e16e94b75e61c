#pragma once
#include <QStringList>

namespace vantry {

// What is wrong with the TEXT.DB of `dir`, one text a problem: a file the
// engine cannot read, articles whose PDF is there but whose text is not, PDFs
// changed since their text was taken, rows of articles without a document.
// Nothing when there is no TEXT.DB. Raises Error when the tables cannot be read.
QStringList textIndexProblems(const QString& dir);

// Why the TEXT.DB of `dir` lacks a list of its terms that belongs to its
// present state, or the empty text when it has one, or there is no readable TEXT.DB.
QString textTermsNote(const QString& dir);

} // namespace vantry
