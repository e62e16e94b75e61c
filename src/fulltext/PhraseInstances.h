#pragma once
#include <sqlite3.h>

#include <QtGlobal>

#include <limits>

#include <vector>

namespace vantry {

struct HitTerm;

// Where the reading of one token's positions in the current row stands.
struct PositionStream {
    const unsigned char* next = nullptr;
    const unsigned char* end = nullptr;
    qint64 column = 0;
    qint64 offset = 0;
    qint64 at = 0;     // the current position, (column << 32) + offset; past the last: Done
    bool odd = false;  // the list is not as expected: the engine's own walk reads it
    static constexpr qint64 Done = std::numeric_limits<qint64>::max();
};

// Room reused row after row.
struct PhraseScratch {
    std::vector<PositionStream> streams;
    std::vector<std::vector<qint64>> positions;
    std::vector<size_t> cursors;
};

// The instances of a split phrase (see HitTerm) in the engine's current row,
// its tokens being the engine's phrases from `firstPhrase` on: starts with the
// phrase's j-th token j places further on in the same column, overlapping ones
// counted, as the engine counts a phrase's instances. Returns the engine's code.
int countPhraseInstances(const Fts5ExtensionApi* api, Fts5Context* fts, int firstPhrase, const HitTerm& term,
                         PhraseScratch& scratch, int& n);

} // namespace vantry
