#include "fulltext/PhraseInstances.h"
#include "fulltext/PhraseTerms.h"

#include <algorithm>

namespace vantry {
namespace {

// One varint of the engine's (most significant seven bits first), within `end`;
// false where it would run past it or is longer than any position needs.
bool readVarint(const unsigned char*& p, const unsigned char* end, quint32& value)
{
    value = 0;
    for (int bytes = 0; bytes < 4 && p < end; ++bytes) {
        const unsigned char byte = *p++;
        value = (value << 7) | (byte & 0x7F);
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

qint64 position(qint64 column, qint64 offset) { return (column << 32) + offset; }

void stopOdd(PositionStream& s)
{
    s.odd = true;
    s.at = PositionStream::Done;
}

// The next entry of the list after xPhraseFirst: the offset's step plus 2, or
// 1, the column's number and the offset within it plus 2.
inline void advance(PositionStream& s)
{
    if (s.next >= s.end) {
        s.at = PositionStream::Done;
        return;
    }
    quint32 value = *s.next;
    if (value < 0x80)
        ++s.next;
    else if (!readVarint(s.next, s.end, value))
        return stopOdd(s);
    if (value < 2) {
        quint32 column = 0;
        if (value == 0 || !readVarint(s.next, s.end, column) || !readVarint(s.next, s.end, value) || value < 2)
            return stopOdd(s);
        s.column = column;
        s.offset = 0;
    }
    s.offset += value - 2;
    s.at = position(s.column, s.offset);
}

int startStream(const Fts5ExtensionApi* api, Fts5Context* fts, int phrase, PositionStream& s)
{
    Fts5PhraseIter it;
    int column = -1;
    int offset = 0;
    const int rc = api->xPhraseFirst(fts, phrase, &it, &column, &offset);
    s = PositionStream{};
    if (column < 0) {
        s.at = PositionStream::Done;
    } else if (!it.a || !it.b || it.a > it.b) {
        stopOdd(s);
    } else {
        s.next = it.a;
        s.end = it.b;
        s.column = column;
        s.offset = offset;
        s.at = position(column, offset);
    }
    return rc;
}

// The same count from positions read by the engine's own walk: for a list the
// streams find odd, or positions in several columns.
int countByEngineWalk(const Fts5ExtensionApi* api, Fts5Context* fts, int firstPhrase, const HitTerm& term,
                      PhraseScratch& scratch, int& n)
{
    n = 0;
    scratch.positions.resize(size_t(term.tokens.size()));
    for (int t = 0; t < int(term.tokens.size()); ++t) {
        std::vector<qint64>& out = scratch.positions[size_t(t)];
        out.clear();
        Fts5PhraseIter it;
        int column = -1;
        int offset = 0;
        int rc = api->xPhraseFirst(fts, firstPhrase + t, &it, &column, &offset);
        for (; rc == SQLITE_OK && column >= 0; api->xPhraseNext(fts, &it, &column, &offset))
            out.push_back(position(column, offset));
        if (rc != SQLITE_OK)
            return rc;
    }
    const size_t length = term.sequence.size();
    scratch.cursors.assign(length, 0);
    for (qint64 start : scratch.positions[size_t(term.sequence[0])]) {
        bool whole = true;
        for (size_t j = 1; whole && j < length; ++j) {
            const std::vector<qint64>& list = scratch.positions[size_t(term.sequence[j])];
            size_t& at = scratch.cursors[j];
            const qint64 wanted = start + qint64(j);
            while (at < list.size() && list[at] < wanted)
                ++at;
            if (at == list.size())
                return SQLITE_OK; // no later start can be whole either
            whole = list[at] == wanted;
        }
        n += whole;
    }
    return SQLITE_OK;
}

// Offsets past this are left to the engine's walk rather than given a bitmap.
constexpr qint64 MostBitmapOffset = qint64(1) << 20;

// The offsets of a list in one column as bits.
bool fillBits(PositionStream s, qint64 column, std::vector<quint64>& bits, size_t& used)
{
    for (; s.at != PositionStream::Done; advance(s)) {
        if (s.column != column || s.offset >= MostBitmapOffset)
            return false;
        const size_t word = size_t(s.offset) >> 6;
        if (word >= bits.size())
            bits.resize(std::max(word + 1, bits.size() * 2));
        bits[word] |= quint64(1) << (s.offset & 63);
        used = std::max(used, word + 1);
    }
    return !s.odd;
}

// The count where all the row's positions of the phrase's tokens are in one
// column, the usual case: the later places' tokens as bitmaps of offsets, then
// each start tested against them, without a branch per position to mispredict.
// False where the row is left to the engine's walk; true also when the engine fails (`rc`).
bool countByBitmaps(const Fts5ExtensionApi* api, Fts5Context* fts, int firstPhrase, const HitTerm& term,
                    PhraseScratch& scratch, int& n, int& rc)
{
    n = 0;
    const size_t tokens = size_t(term.tokens.size());
    scratch.bits.resize(tokens);
    scratch.used.assign(tokens, 0);
    scratch.streams.resize(tokens);
    for (size_t t = 0; t < tokens; ++t)
        if ((rc = startStream(api, fts, firstPhrase + int(t), scratch.streams[t])) != SQLITE_OK)
            return true;
    PositionStream driver = scratch.streams[size_t(term.sequence[0])];
    const qint64 column = driver.column;
    bool filled = !driver.odd;
    scratch.later.assign(tokens, 0);
    for (size_t j = 1; j < term.sequence.size(); ++j)
        scratch.later[size_t(term.sequence[j])] = 1;
    for (size_t t = 0; filled && t < tokens; ++t)
        if (scratch.later[t])
            filled = fillBits(scratch.streams[t], column, scratch.bits[t], scratch.used[t]);
    for (; filled && driver.at != PositionStream::Done; advance(driver)) {
        if (driver.column != column) {
            filled = false;
            break;
        }
        quint64 whole = 1;
        for (size_t j = 1; j < term.sequence.size(); ++j) {
            const std::vector<quint64>& bits = scratch.bits[size_t(term.sequence[j])];
            const size_t offset = size_t(driver.offset) + j;
            const size_t word = offset >> 6;
            whole &= word < bits.size() ? bits[word] >> (offset & 63) : 0;
        }
        n += int(whole & 1);
    }
    if (filled && driver.odd)
        filled = false;
    for (size_t t = 0; t < tokens; ++t)
        std::fill(scratch.bits[t].begin(), scratch.bits[t].begin() + qsizetype(scratch.used[t]), 0);
    return filled;
}

} // namespace

int countPhraseInstances(const Fts5ExtensionApi* api, Fts5Context* fts, int firstPhrase, const HitTerm& term,
                         PhraseScratch& scratch, int& n)
{
    int rc = SQLITE_OK;
    if (countByBitmaps(api, fts, firstPhrase, term, scratch, n, rc))
        return rc;
    return countByEngineWalk(api, fts, firstPhrase, term, scratch, n);
}

} // namespace vantry
