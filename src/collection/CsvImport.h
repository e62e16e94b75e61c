#pragma once
#include "collection/CollectionWriter.h"

namespace vantry {

// Reads the three CSV files (a header line naming the fields as the tables
// do) into collection rows. Raises Error naming the file, line and field.
CollectionData importCsvCollection(const QString& articlesCsv, const QString& authorsCsv, const QString& keywordsCsv);

} // namespace vantry
