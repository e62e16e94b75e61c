#pragma once
#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace vantry {

class Connection;

// The collection tool stores, for every distinct keyword exactly as written, the
// articles that carry it: each as its place in the article order ("Issue #",
// "Page Number", "Article ID") and its id, four bytes each. A keyword condition
// is then answered over a few thousand distinct keywords instead of every keyword
// row. The stamp ties the table to the keyword file as written (change counter,
// last row) and to the article file (its change counter, and a digest of its
// order that the tool keeps in that file's header as its user version).
inline constexpr char kKeywordPostingTable[] = "KEYWORD_POSTING";
inline constexpr char kKeywordPostingStampTable[] = "KEYWORD_POSTING_STAMP";

// One article of a keyword: its place in the article order and its id.
using Posting = std::pair<quint32, quint32>;

// The digest of the article ids in article order; never 0, which no file built so carries.
qint32 articleOrderDigest(const std::vector<qint64>& idsInOrder);

QByteArray packPostings(const std::vector<Posting>& postings);

// The ids of the articles with a keyword row whose keyword matches `pattern`
// (the program's LIKE; `escape` empty for none), each once, in article order.
// Nothing when the table is missing, not a stored table, stale or damaged.
std::optional<std::vector<qint64>> postedArticles(Connection& connection, const QString& pattern,
                                                  const QString& escape);

} // namespace vantry
