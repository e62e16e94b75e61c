#pragma once
#include <QtGlobal>

namespace vantry {

class TableFileWriter;

// Adds the number of articles of each type and issue, and their stamp, to the
// article file being written, from its ARTICLE table as it then stands (counts a
// file already holds are replaced). `fileVersion` is the change counter the file
// carries once committed. Writes nothing when the file carries no digest of its
// article order as its user version: the program then counts the articles.
void writeArticleCounts(TableFileWriter& file, qint64 fileVersion);

} // namespace vantry
