#pragma once
#include "collection/CollectionWriter.h"

namespace vantry {

class TableFileWriter;

// Adds each article's rank in every order the result list sorts by, and their
// stamp, to the article file being written, from its ARTICLE table as it then
// stands and the author names of `authors` (the author file written with it).
// `fileVersion` is the change counter the file carries once committed. Writes
// nothing when the file carries no digest of its article order as its user
// version, or the main window's order is not that one: the program then ranks
// the articles in the user's cache.
void writeStoredRanks(TableFileWriter& file, const QList<AuthorRow>& authors, qint64 fileVersion);

} // namespace vantry
