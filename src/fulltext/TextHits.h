#pragma once
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <vector>

namespace vantry {

class Connection;
struct HitTerm;

// What one pass over a stretch of the index's rows gathers for ranking: each
// matching row's id and the instances of each phrase in it, the number of rows
// in the stretch holding each phrase alone, and the table's totals.
struct TextHits {
    int phrases = 0;
    std::vector<qint64> ids;   // matching rows, ascending
    std::vector<int> hits;     // `phrases` per row: the instances of each phrase
    std::vector<qint64> holding; // per phrase: rows of the stretch that hold it, with or without the others
    qint64 tableRows = 0;      // the whole table's rows and tokens, as the engine counts them
    qint64 tableTokens = 0;
};

// The engine's own ranking cannot be reproduced for this search (the terms are
// not the phrases the engine sees, or the index keeps no document lengths).
struct Unrankable {};

// Makes the hit-gathering function known to `connection`'s full-text engine (once per connection).
void registerHitFunction(Connection& connection);

// Every row with ids from `first` to `last` matching all `terms` (see
// hitTerms), in one pass of the engine. Raises Error when the engine
// fails or is stopped (by the connection's stop, or by `stop` within a walk
// the engine makes in one step), Unrankable as above.
TextHits gatherTextHits(Connection& connection, const std::vector<HitTerm>& terms, qint64 first, qint64 last,
                        const std::function<bool()>& stop = {});

// The length in tokens of every document of the index, by ascending id.
struct DocumentLengths {
    std::vector<qint64> ids;
    std::vector<int> tokens;
};
DocumentLengths readDocumentLengths(Connection& connection);

// The ids of the index's documents that ARTICLE no longer lists (an index
// older than the tables), ascending. Raises Error when ARTICLE cannot be read.
std::vector<qint64> readUnlistedDocuments(Connection& connection);

} // namespace vantry
