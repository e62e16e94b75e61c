#pragma once
#include <QString>
#include <QStringList>

namespace vantry {

// The text of one PDF, page by page, as a search index wants it: ligatures and
// compatibility forms folded (NFKC), control characters turned into blanks.
struct PdfText {
    enum class Status { Read, Missing, Unreadable };
    Status status = Status::Missing;
    QStringList pages;
    QString problem; // why it could not be read

    // All pages, one blank line between them.
    QString text() const { return pages.join(QStringLiteral("\n\n")); }
    // True when no page holds a letter or digit (a scanned page, say).
    bool empty() const;
};

// Reads in this process: a document of more than `pageBound` pages, or whose
// text passes `characterBound` characters, is not read (Unreadable, with the
// reason). Words hyphenated at a line end are joined.
PdfText extractPdfText(const QString& fileName, int pageBound = 1 << 30, qint64 characterBound = qint64(1) << 40);

// Qt PDF marks a hyphen at a line end, where the word goes on on the next line,
// as U+FFFE: the word is joined, as pdftotext joins it.
QString joinLineEndHyphens(const QString& text);

// What extractPdfText does to a page's text; for text from elsewhere too.
QString searchableText(const QString& text);

} // namespace vantry
