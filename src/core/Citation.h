#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace vantry {

// What a reference to one article needs, read from its row and the author directory.
struct CitedArticle {
    qint64 articleId = 0;
    qint64 issue = 0;
    qint64 page = 0;     // for a "Disk" row the file size, which a reference leaves out
    QString type;        // "Article", "Review", ... "Disk"
    QString title;
    QStringList authors; // in the article's order
};

inline const QString MagazineName = QStringLiteral("The Kalmora");

// "kalmora1995-007": the year of the issue and the article id of at least three digits.
QString citationKey(const CitedArticle& article);

// One record each, ending in a line break; every value on one line.
QString risRecord(const CitedArticle& article);
QString bibtexRecord(const CitedArticle& article);
// "Author, Author: Title. The Kalmora, issue N (Month Year), p. P." without a line break.
QString referenceLine(const CitedArticle& article);

// One item of a CSL-JSON list (as reference managers and citeproc read it):
// id, type "article-magazine", title, author, container-title, issue, issued, page.
QJsonObject cslJsonItem(const CitedArticle& article);

// A title as BibTeX source text: braces and specials escaped so it parses back whole.
// Braces become \textbraceleft{} and \textbraceright{}, since BibTeX balances even escaped ones.
QString bibtexEscaped(const QString& text);

enum class CitationFormat { Ris, Bibtex, Text };
// "ris", "bibtex" or "text"; false for anything else.
bool citationFormatFromName(const QString& name, CitationFormat& format);
QString citationRecord(const CitedArticle& article, CitationFormat format);

} // namespace vantry
