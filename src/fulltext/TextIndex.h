#pragma once
#include <QString>

namespace vantry {

// TEXT.XDB beside the tables: a Xapian database in its single-file form. A
// document per article whose id is its "Article ID" (articles with an id below
// 1 are left out); its data the article's text as read from its PDF; its
// terms the text with positions, stemmed for English beside the words as they
// stand, and the title, authors and keywords under prefixes of their own;
// its values below. Accents are folded away from every term (foldedAccents),
// letter case by Xapian.
inline const QString kTextIndexFileName = QStringLiteral("TEXT.XDB");
// The SQLite FTS5 index older versions wrote: recognised only to say so.
inline const QString kOldTextIndexFileName = QStringLiteral("TEXT.DB");
inline const QString kRebuildTextIndex = QStringLiteral("rebuild the text index with vantry-collection text");

namespace textindex {
inline constexpr const char* TitlePrefix = "S";
inline constexpr const char* AuthorPrefix = "A";
inline constexpr const char* KeywordPrefix = "K";
enum Value : unsigned {
    Type = 0,     // "Article Type"
    Issue = 1,    // "Issue #", Xapian::sortable_serialise
    Year = 2,     // the issue's year, sortable_serialise
    Title = 3,    // "Title"
    Document = 4, // the PDF's name the text came from ("0007", "T009")
    Stamp = 5,    // the PDF's size and time when its text was taken (documentStamp)
    PageStarts = 6, // where each page starts in the text, in UTF-16 units: "0 1523 3410" (pageStartsValue)
};
// Metadata key telling this layout from any other Xapian database.
inline constexpr const char* LayoutKey = "vantry-layout";
inline constexpr const char* Layout = "1";
inline constexpr const char* Stemmer = "english";
} // namespace textindex

// The file of the text index in `dir`, or the empty text when there is none.
// Also for a disc copied with other letter case, as for the tables.
QString textIndexFile(const QString& dir);
// The old FTS5 TEXT.DB in `dir` (empty when there is none).
QString oldTextIndexFile(const QString& dir);

// What identifies one version of a document: its size and modification time.
QString documentStamp(const QString& fileName);

// `text` with accents taken off letters, one character for one, so that
// "Résumé" and "resume" index and search alike and an offset into one is
// an offset into the other.
QString foldedAccents(const QString& text);

} // namespace vantry
