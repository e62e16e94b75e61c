#pragma once
#include "collection/CollectionWriter.h"

namespace vantry {

// The demo collection's index rows: deterministic, the same on every machine.
CollectionData demoCollectionData();

// Writes the whole demo collection into `dir`: the three tables, a settings
// file, the article PDFs up to its last issue with their text index (TEXT.DB),
// the companion-disk trees and a leftover installation directory. Raises Error.
void writeDemoCollection(const QString& dir);

// A PDF viewer found on this system, as a command for the settings file.
QString findPdfViewerCommand();

} // namespace vantry
