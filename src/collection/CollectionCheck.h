#pragma once
#include "collection/TerminalProgress.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace vantry {

// What can be wrong with a collection, in the order a report lists them.
enum class FindingKind {
    Table,                  // a table file missing, unreadable or lacking fields
    MixedBuild,             // tables of different builds side by side (a build cut between its renames)
    AuthorIds,              // AUTHOR ids that do not run 1, 2, 3 … without gaps
    UnknownAuthor,          // an article's author id that AUTHOR does not hold
    ArticleType,            // an "Article Type" outside the six
    FieldTooLong,           // a text field longer than its size
    DuplicateArticleId,     // one "Article ID" on several articles
    OrphanKeyword,          // keywords of an article that does not exist
    MissingPdf,             // a document View would open that is not there
    MissingSourceDirectory, // a directory Source would open that is not there
    UnreachedPdf,           // a PDF file no article's View opens
    UnreachedDirectory,     // an issue or article directory no article's Source opens
    TextIndex,              // an old TEXT.DB, a TEXT.XDB that is unreadable, lacks articles or is older than their PDFs
    LeftoverPart,           // a part file or staging directory of interrupted work
    DiscEntry,              // an entry a disc cannot carry as it is (a name, a FIFO, a link out)
    // Warnings: the collection works here, but not everywhere it may go.
    OutsidePlace,           // a settings path to a place outside the collection
    LeftoverDirectory,      // a leftover installation directory in the collection
    DiscLink,               // a symbolic link within the collection (Joliet does not hold it)
};

struct CheckFinding {
    FindingKind kind;
    QString text;
};
using CheckFindings = QList<CheckFinding>;

const QList<FindingKind>& allFindingKinds();
// Stable name for scripts ("missing-pdf").
QString findingKindName(FindingKind kind);
// What a report's group heading says.
QString findingKindHeading(FindingKind kind);
int countOf(const CheckFindings& findings, FindingKind kind);
// Warnings are reported but do not make a collection fail its check.
bool isWarning(FindingKind kind);
int errorCount(const CheckFindings& findings);

// The index as the program reads it.
struct CheckedArticle {
    std::int32_t id = 0;
    QString type;
    QString directory;
    QString title;
    std::int32_t authors[3] = {0, 0, 0};
    std::int32_t issue = 0;
};
struct CheckedKeyword {
    std::int32_t articleId = 0;
    QString keyword;
};
struct CollectionIndex {
    bool articlesRead = false;
    bool authorsRead = false;
    bool keywordsRead = false;
    QList<CheckedArticle> articles; // in the program's order: by issue and page
    QList<std::int32_t> authorIds;  // in the table's key order, the order of the author directory
    QList<CheckedKeyword> keywords;
};

// The text fields with a size, and the six article types.
constexpr int kArticleTypeSize = 8;
constexpr int kDirectorySize = 8;
constexpr int kTitleSize = 64;
constexpr int kKeywordSize = 28;
const QStringList& articleTypes();

// Reads the three tables of `dir` the way the program does; a table that
// cannot be read is a Table finding and leaves its part of `index` unread.
// Reports the articles read.
CheckFindings readCollectionIndex(const QString& dir, CollectionIndex& index, const ProgressReport& progress = {});
// The rules on the rows themselves: ids, types, sizes, keywords.
CheckFindings checkIndexRows(const CollectionIndex& index);
// With the settings file of `dir`: the PDFs View would open and the
// directories Source would open, and what lies there that nothing reaches.
// Without the file there is nothing to check. Reports the articles checked.
CheckFindings checkCollectionFiles(const QString& dir, const CollectionIndex& index, const ProgressReport& progress = {});
// Where the collection can go: settings paths that name places outside it,
// a leftover installation directory a disc should not carry, the part
// files and staging directories interrupted work left, and the entries a
// disc cannot carry as they are.
CheckFindings checkCollectionPlaces(const QString& dir);
// All of the above, grouped by kind, reporting the rows read and the articles checked.
CheckFindings checkCollection(const QString& dir, const ProgressReport& progress = {});

// One finding a line under a heading per kind with its count, then a total.
QString checkReportText(const QString& dir, const CheckFindings& findings);
// {"directory", "clean", "total", "counts": {kind: n, …}, "findings": [{"kind", "text"}, …]}
QByteArray checkReportJson(const QString& dir, const CheckFindings& findings);


} // namespace vantry
