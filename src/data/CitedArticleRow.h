#pragma once
#include "core/Citation.h"
#include "data/AuthorDirectory.h"

namespace vantry {

class Query;

// The article of `row` of an open article query, its authors named from `authors`.
// An author id the directory does not hold is left out rather than failing the reference.
CitedArticle citedArticleAt(const Query& query, int row, const AuthorList& authors);

} // namespace vantry
