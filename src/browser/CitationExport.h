#pragma once
#include "core/Citation.h"
#include "core/WorkProgress.h"
#include "data/AuthorDirectory.h"

#include <QString>

#include <vector>

namespace vantry {

class Query;

// How an export ended; `failure` says why it failed, `records` how many were written.
struct CitationExportEnd {
    enum Outcome { Written, Stopped, Failed };
    Outcome outcome = Written;
    QString failure;
    qint64 records = 0;
};

// The rows `rows` of the open `query` (every row when `rows` is null), in that order,
// as citation records in `format` (see citationList), written to `path` whole or not
// at all: a failed or stopped export leaves any earlier file as it was. Record by
// record, so a list of a million articles is never held whole. `progress`, when
// given, first hears of none written once the file is open, then of the records
// written out of all every so often, last of all; an answer of false stops the
// export there. A file that cannot be opened fails before any report. Raises Error
// when a row cannot be read.
CitationExportEnd writeCitationFile(const QString& path, const Query& query, const AuthorList& authors,
                                    CitationFormat format, const WorkProgress& progress = {},
                                    const std::vector<int>* rows = nullptr);

} // namespace vantry
