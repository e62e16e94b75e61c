#pragma once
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
    QString summary;
    QStringList keywords;
};

inline const QString MagazineName = QStringLiteral("The Kalmora");

// A person's name as reference styles order it. A name holding a comma is taken as
// written family name first; a name holding "and" or "&" stands whole as `family`
// with `literal` set (a group, not a person).
struct PersonName {
    QString family;
    QString given;
    QString suffix; // "Jr.", "III"
    bool literal = false;
};
PersonName personName(const QString& name);
// "Family, Given" ("Family, Given, Suffix"), as RIS writes an author.
QString familyFirst(const PersonName& name);

// "kalmora1995-007": the year of the issue and the article id of at least three digits.
QString citationKey(const CitedArticle& article);

// One record each, ending in a line break; every value on one line.
QString risRecord(const CitedArticle& article);
QString bibtexRecord(const CitedArticle& article);
// One object on one line, no line break after it.
QString cslJsonRecord(const CitedArticle& article);
// One line of the CSV columns, ending in CR LF.
QString csvRecord(const CitedArticle& article);
// The reference in the Chicago author-date style (17th edition), family name first
// for the first author, without a line break:
// Archer, Ann, and Bo Brand. 1995. “Better Grids.” The Kalmora, no. 1 (April): 4.
QString referenceLine(const CitedArticle& article);


// A title as BibTeX source text: braces and specials escaped so it parses back whole.
// Braces become \textbraceleft{} and \textbraceright{}, since BibTeX balances even escaped ones.
QString bibtexEscaped(const QString& text);

enum class CitationFormat { Ris, Bibtex, CslJson, Csv, Text };
// "ris", "bibtex", "csl-json" (or "json"), "csv" or "text"; false for anything else.
bool citationFormatFromName(const QString& name, CitationFormat& format);
QString citationFormatName(CitationFormat format);
// The usual file name ending, without the dot: "ris", "bib", "json", "csv", "txt".
QString citationFileSuffix(CitationFormat format);

// A list of records is head + record + separator + record ... + tail.
QString citationRecord(const CitedArticle& article, CitationFormat format);
QString citationListHead(CitationFormat format, bool empty);
QString citationSeparator(CitationFormat format);
QString citationListTail(CitationFormat format, bool empty);
QString citationList(const QList<CitedArticle>& articles, CitationFormat format);

// Any control character, and the line and paragraph separators a reader may split
// lines on (U+0085, U+2028, U+2029 among them), made a space; the ends trimmed.
QString citationText(const QString& text);

} // namespace vantry
