#pragma once
#include "data/AuthorDirectory.h"
#include "data/ListSortKeys.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vantry {

class Connection;
class Statement;
class TableFileWriter;

// For every article, its rank in the order of each column the result list sorts
// by (equal keys, equal ranks; see ListSortKeys.h), so that a sort of any list is
// a sort of small integers and the whole list's sort a read in rank order. One
// row per column: "Article ID" holds the ids in the main window's order (8 bytes
// each), the others a rank for each of those articles (4 bytes each), all
// little-endian. The stamp ties the ranks to the article file (its change
// counter and the digest of its order the tool keeps as its user version, or the
// collection's identity for the user's cache) and to the author names.
inline constexpr char kArticleRankTable[] = "ARTICLE_RANK";
inline constexpr char kArticleRankStampTable[] = "ARTICLE_RANK_STAMP";

QString rankRowName(RankedColumn column);

// A digest of every author's id and name, in the directory's order: the
// authors' ranks hold while it is the same.
qint64 authorNamesDigest(const AuthorList& authors);

// What the ranks are stamped with.
struct ArticleRankStamp {
    qint64 articleFileVersion = 0;
    qint64 articleOrder = 0; // the tool's digest of the article order; 0 in the user's cache
    QString collection;      // the collection's identity, in the user's cache; empty in the tool's file
};

// Makes the ranks from the main window's statement of every article, run through
// `prepare` (on the tool's file being written, or a connection of the
// collection's own), and writes them with their stamp into `target`. Returns
// false, writing nothing, when `stopped` says so between rows or the order read
// is not the one `expectedOrder` (a digest, when not 0) says. Raises Error as
// the engine does.
bool writeArticleRanks(TableFileWriter& target, const std::function<Statement(const QString&)>& prepare,
                       const AuthorList& authors, const ArticleRankStamp& stamp,
                       const std::function<bool()>& stopped = {}, qint64 expectedOrder = 0);

// The ids in the main window's order and their ranks in `column`'s order.
struct StoredRanks {
    std::vector<qint64> ids;
    std::vector<quint32> ranks;
    bool byTheTool = false; // stored beside the articles, whose order the tool made (issue, page, id)
};

// The places in the main window's order of the articles of a type and issue
// (either may be left open), from each article's type and issue stored with the
// ranks; nothing when they are not stored (a table whose types are not all texts,
// or whose issues not all whole numbers) or the ranks do not hold, or the
// article table has no INTEGER PRIMARY KEY to make the list's order total.
std::optional<std::vector<quint32>> storedPlacesOf(Connection& connection, const std::optional<QString>& type,
                                                   const std::optional<qint64>& issue);
// One row of a cache file's ranks, while its stamp names the collection `collection`.
std::optional<QByteArray> cachedRow(const QString& cacheFile, const QString& collection, const QString& name);

// The ranks stored beside the articles by the tool, or else in the user's cache,
// while they match the tables as they stand and `authors`; nothing otherwise.
std::optional<StoredRanks> readStoredRanks(Connection& connection, RankedColumn column, const AuthorList& authors);

// The same from a cache file alone, for the collection of identity `collection`.
std::optional<StoredRanks> readCachedRanks(const QString& cacheFile, const QString& collection, RankedColumn column,
                                           const AuthorList& authors);

// The order of `positions` (places in the main window's order, each with its
// rank in `ranks`) by rank, ties in the order given: a counting sort.
std::vector<int> orderByRanks(const std::vector<quint32>& ranksOfRows, bool descending);

} // namespace vantry
