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

PdfText extractPdfText(const QString& fileName);

// What extractPdfText does to a page's text; for text from elsewhere too.
QString searchableText(const QString& text);

} // namespace vantry
