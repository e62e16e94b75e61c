#pragma once
#include "collection/CollectionWriter.h"

#include <vector>

namespace vantry {

class TableFileWriter;

// The article ids in the order of "Issue #", "Page Number" and then the id, as
// the engine orders these whole numbers.
std::vector<qint64> articleOrder(const QList<ArticleRow>& articles);

// Adds the keyword postings and their stamp to the keyword file being written,
// for the article file `articleFile` already written from `articles`. Writes
// nothing when that file does not carry the digest of these articles' order, or
// an id does not fit the postings: the program then reads the keyword rows.
void writeKeywordPostings(TableFileWriter& file, const QList<KeywordRow>& keywords, const QList<ArticleRow>& articles,
                          const QString& articleFile, qint64 keywordFileVersion);

} // namespace vantry
