#pragma once
#include "fulltext/XapianIndex.h" // first, and in sources only: see there
#include "fulltext/MatchPages.h"

namespace vantry {

// The pages of `document` on which the search that answered `marking` marks
// words, as its snippets mark them (stems, phrases, prefixes alike).
PageHits pageHits(const Xapian::MSet& marking, const Xapian::Stem& stemmer, const Xapian::Document& document);

// `title` as HTML, escaped, the words the search marks in <b> as in the snippets.
QString markedTitle(const Xapian::MSet& marking, const Xapian::Stem& stemmer, const QString& title);

} // namespace vantry
