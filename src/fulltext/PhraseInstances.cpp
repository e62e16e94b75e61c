#include "fulltext/PhraseInstances.h"
#include "fulltext/PhraseTerms.h"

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

// The same count from positions read by the engine's own walk, for a list the streams found odd.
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

} // namespace

int countPhraseInstances(const Fts5ExtensionApi* api, Fts5Context* fts, int firstPhrase, const HitTerm& term,
                         PhraseScratch& scratch, int& n)
{
    n = 0;
    // One stream per place in the phrase, read in place and in step: a repeated token has one per place.
    const size_t length = term.sequence.size();
    scratch.streams.resize(length);
    for (size_t j = 0; j < length; ++j) {
        const int rc = startStream(api, fts, firstPhrase + term.sequence[j], scratch.streams[j]);
        if (rc != SQLITE_OK)
            return rc;
    }
    PositionStream* streams = scratch.streams.data();
    PositionStream& first = streams[0];
    bool exhausted = false; // some place's token has no later position: no later start can be whole
    while (!exhausted && first.at != PositionStream::Done) {
        bool whole = true;
        for (size_t j = 1; whole && j < length; ++j) {
            PositionStream& s = streams[j];
            const qint64 wanted = first.at + qint64(j);
            while (s.at < wanted)
                advance(s);
            exhausted = s.at == PositionStream::Done;
            whole = s.at == wanted;
        }
        n += whole;
        advance(first);
    }
    for (size_t j = 0; j < length; ++j)
        if (streams[j].odd)
            return countByEngineWalk(api, fts, firstPhrase, term, scratch, n);
    return SQLITE_OK;
}

} // namespace vantry
