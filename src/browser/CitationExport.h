#pragma once
#include "core/Citation.h"
#include "core/WorkProgress.h"
#include "data/AuthorDirectory.h"

#include <QString>

namespace vantry {

class Query;

// How an export ended; `failure` says why it failed.
struct CitationExportEnd {
    enum Outcome { Written, Stopped, Failed };
    Outcome outcome = Written;
    QString failure;
};

// Every row of the open `query` as a citation record in `format`, a blank line
// between records, written to `path` whole or not at all: a failed or stopped
// export leaves any earlier file as it was. Record by record, so a list of a
// million articles is never held whole. `progress`, when given, hears of the
// records written out of the query's rows every so often (first at none, last
// at all); an answer of false stops the export there. Raises Error when a row
// cannot be read.
CitationExportEnd writeCitationFile(const QString& path, const Query& query, const AuthorList& authors,
                                  CitationFormat format, const WorkProgress& progress = {});

} // namespace vantry
