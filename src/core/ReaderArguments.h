#pragma once
#include <QString>
#include <QStringList>

namespace vantry {

// Where a reader should open a document: a page (1 for the first) and a word
// to look for there; page 0 and no word open it as View always has.
struct ReaderPlace {
    int page = 0;
    QString word;
};

// The readers whose command line takes a page, told by the program's own name.
enum class PagedReader { Unknown, MuPdf, Evince, Okular, Zathura };
PagedReader pagedReader(const QString& program);

// The arguments after the configured ones for `document` opened at `place`
// by `program`: for a reader that takes a page, the page (and the word where
// the reader takes one) in its own form; for any other, the document alone.
// Every added argument is made here from numbers and the user's own word,
// one argument each, so nothing in a document's name or text becomes an option.
QStringList readerArguments(const QString& program, const QString& document, const ReaderPlace& place);

// The word of the user's search to look for in the reader: its first word
// that is not an operator, a field name or a word the search excludes.
QString firstSearchWord(const QString& searchText);

} // namespace vantry
