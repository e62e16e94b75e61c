#pragma once
#include "fulltext/XapianIndex.h" // first, and in sources only: see there

#include <vector>

namespace vantry {

// The words an article is told by, as Xapian's expand set weighs them.
inline constexpr Xapian::termcount SimilarWords = 16;

// Any of the most telling words of article `id`, or an empty query when the
// index has no such article or it has no text.
Xapian::Query similarQuery(const Xapian::Database& db, Xapian::docid id);

} // namespace vantry
