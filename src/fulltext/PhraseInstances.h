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
    std::vector<std::vector<quint64>> bits; // per token: its offsets in the row, a bit each
    std::vector<size_t> used;               // per token: the words of `bits` set in this row
    std::vector<char> later;                // per token: whether it stands at a place after the first
};

// The instances of a split phrase (see HitTerm) in the engine's current row,
// its tokens being the engine's phrases from `firstPhrase` on: starts with the
// phrase's j-th token j places further on in the same column, overlapping ones
// counted, as the engine counts a phrase's instances. Returns the engine's code.
int countPhraseInstances(const Fts5ExtensionApi* api, Fts5Context* fts, int firstPhrase, const HitTerm& term,
                         PhraseScratch& scratch, int& n);

} // namespace vantry
