#pragma once
#include "collection/CollectionWriter.h"
#include "collection/TerminalProgress.h"

namespace vantry {

// Reads the three CSV files (a header line naming the fields as the tables
// do) into collection rows. Raises Error naming the file, line and field.
// Reports each file's records as they are read.
CollectionData importCsvCollection(const QString& articlesCsv, const QString& authorsCsv, const QString& keywordsCsv,
                                   const ProgressReport& progress = {});

} // namespace vantry
