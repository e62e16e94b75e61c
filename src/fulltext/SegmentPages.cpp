#include "fulltext/SegmentPages.h"
#include "data/Limits.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vantry {
namespace {

// A longer position list than the longest value the engine takes is no list
// the tool writes; reading on would only gather pages.
constexpr quint64 MostListBytes = quint64(limits::ValueBytes);

int bigEndian16(const QByteArray& record, int at) { return (quint8(record[at]) << 8) | quint8(record[at + 1]); }

const unsigned char* bytesOf(const QByteArray& record) { return reinterpret_cast<const unsigned char*>(record.constData()); }

// One value of a position list, which the engine keeps to 32 bits.
inline quint32 listValue(const unsigned char* list, int& at, int size)
{
    if (at < size && list[at] < 0x80)
        return list[at++];
    const quint64 value = segmentVarintLong(list, at, size);
    if (value > 0x7FFFFFFF)
        throw SegmentUnreadable{};
    return quint32(value);
}

// Walks a position list, calling `found` with each position; odd values
// (a nought, a column the table lacks or its first offset missing, a
// position not after the last) make it unreadable, where the engine would
// read on as it can.
template <typename Found>
inline void walkList(const unsigned char* list, int size, qint64 columns, Found found)
{
    qint64 column = 0;
    qint64 offset = 0;
    qint64 last = -1;
    for (int at = 0; at < size;) {
        quint32 value = listValue(list, at, size);
        if (value < 2) {
            if (value == 0)
                throw SegmentUnreadable{};
            column = listValue(list, at, size);
            offset = 0;
            value = listValue(list, at, size);
            if (value < 2 || column >= columns)
                throw SegmentUnreadable{};
        }
        offset += value - 2;
        const qint64 position = (column << 32) + offset;
        if (offset > 0x7FFFFFFF || position <= last)
            throw SegmentUnreadable{};
        last = position;
        found(position);
    }
}

} // namespace

quint64 segmentVarintLong(const unsigned char* data, int& at, int end)
{
    quint64 value = 0;
    for (int i = 0; i < 8; ++i) {
        if (at >= end)
            throw SegmentUnreadable{};
        const unsigned char byte = data[at++];
        value = (value << 7) | (byte & 0x7F);
        if (!(byte & 0x80))
            return value;
    }
    if (at >= end)
        throw SegmentUnreadable{};
    return (value << 8) | data[at++];
}

void LeafPage::parse()
{
    terms.clear();
    if (record.size() < 4)
        throw SegmentUnreadable{};
    firstRowid = bigEndian16(record, 0);
    size = bigEndian16(record, 2);
    if (size < 4 || size > record.size() || (firstRowid != 0 && (firstRowid < 4 || firstRowid >= size)))
        throw SegmentUnreadable{};
    const unsigned char* data = bytesOf(record);
    qint64 offset = 0;
    for (int at = size; at < record.size();) {
        const quint64 step = segmentVarint(data, at, int(record.size()));
        offset += qint64(std::min<quint64>(step, quint64(1) << 20));
        // Each term after the last, inside the data, and after the row that begins before them.
        if (step == 0 && !terms.empty())
            throw SegmentUnreadable{};
        if (offset < 4 || offset >= size || (firstRowid != 0 && offset <= firstRowid))
            throw SegmentUnreadable{};
        terms.push_back(int(offset));
    }
}

void DoclistCursor::load(qint64 number)
{
    if (number < 1 || number > lastPage_ || !source_.page(number, page_.record))
        throw SegmentUnreadable{};
    page_.parse();
    number_ = number;
}

void DoclistCursor::startAt(int at, int end)
{
    at_ = at;
    end_ = end;
}

bool DoclistCursor::findTerm(const QByteArray& key)
{
    const auto [first, next] = source_.termPages(key);
    load(first);
    const unsigned char* data = bytesOf(page_.record);
    QByteArray term;
    for (size_t k = 0; k < page_.terms.size(); ++k) {
        int at = page_.terms[k];
        const int end = k + 1 < page_.terms.size() ? page_.terms[k + 1] : page_.size;
        quint64 kept = 0;
        if (k > 0)
            kept = segmentVarint(data, at, end);
        const quint64 added = segmentVarint(data, at, end);
        if (kept > quint64(term.size()) || added > quint64(end - at))
            throw SegmentUnreadable{};
        term.truncate(int(kept));
        term.append(page_.record.constData() + at, int(added));
        at += int(added);
        const int order = std::memcmp(term.constData(), key.constData(), size_t(std::min(term.size(), key.size())));
        if (order > 0 || (order == 0 && term.size() > key.size()))
            return false;
        if (order == 0 && term.size() == key.size()) {
            startAt(at, end);
            cutByTerm_ = k + 1 < page_.terms.size();
            first_ = true;
            nextTermPage_ = next;
            return true;
        }
    }
    return false;
}

// The id of the first row that begins on page `number` or on the first page
// after it that one begins on, up to `last`; that page's number in `number`.
// -1 when none does.
qint64 DoclistCursor::firstRowidOf(qint64& number, qint64 last)
{
    for (; number <= last; ++number) {
        if (!source_.page(number, probe_.record))
            throw SegmentUnreadable{};
        probe_.parse();
        if (probe_.firstRowid != 0) {
            int at = probe_.firstRowid;
            return qint64(segmentVarint(bytesOf(probe_.record), at, probe_.continuationEnd()));
        }
        if (!probe_.terms.empty())
            return -1; // the doclist ended on the page before
    }
    return -1;
}

bool DoclistCursor::seek(const QByteArray& key, qint64 from)
{
    haveRow_ = false;
    if (!findTerm(key))
        return false;
    if (!cutByTerm_) {
        // The doclist runs on over pages without terms, up to the next page with one.
        const qint64 last = nextTermPage_ > 0 ? std::min(nextTermPage_, lastPage_) : lastPage_;
        qint64 low = number_ + 1;
        qint64 high = last;
        qint64 best = 0;
        while (low <= high) {
            qint64 probe = low + (high - low) / 2;
            const qint64 mid = probe;
            const qint64 rowid = firstRowidOf(probe, high);
            if (rowid >= 0 && rowid <= from) {
                best = probe;
                low = probe + 1;
            } else {
                high = mid - 1;
            }
        }
        if (best > 0) {
            load(best);
            startAt(page_.firstRowid, page_.continuationEnd());
            cutByTerm_ = !page_.terms.empty();
            first_ = false;
        }
    }
    while (readRow())
        if (rowid_ >= from)
            return true;
    return false;
}

bool DoclistCursor::next() { return readRow(); }

bool DoclistCursor::moreData()
{
    if (cutByTerm_ || number_ >= lastPage_)
        return false;
    load(number_ + 1);
    startAt(4, page_.continuationEnd());
    cutByTerm_ = !page_.terms.empty();
    return true;
}

bool DoclistCursor::readRow()
{
    while (at_ >= end_)
        if (!moreData())
            return false;
    const unsigned char* data = bytesOf(page_.record);
    // A doclist's first row and the first row to begin on a page carry their
    // ids whole; the others, the step from the row before.
    const bool whole = first_ || (page_.firstRowid != 0 && at_ == page_.firstRowid);
    const quint64 value = segmentVarint(data, at_, end_);
    if (whole) {
        if (haveRow_ && qint64(value) <= rowid_)
            throw SegmentUnreadable{};
        rowid_ = qint64(value);
    } else {
        // Steps are added as the engine adds them, modulo 2^64; each must move on.
        const qint64 next = qint64(quint64(rowid_) + value);
        if (!haveRow_ || next <= rowid_)
            throw SegmentUnreadable{};
        rowid_ = next;
    }
    first_ = false;
    haveRow_ = true;
    // A row's id may end its page, its list's size beginning the next.
    while (at_ >= end_)
        if (!moreData())
            throw SegmentUnreadable{};
    data = bytesOf(page_.record);
    const quint64 header = segmentVarint(data, at_, end_);
    if ((header & 1) || (header >> 1) > MostListBytes)
        throw SegmentUnreadable{}; // a row deleted: only a segment written whole is read here
    int remaining = int(header >> 1);
    listSize_ = remaining;
    if (remaining <= end_ - at_) {
        list_ = data + at_;
        at_ += remaining;
        return true;
    }
    joined_.clear();
    while (remaining > 0) {
        if (at_ >= end_ && !moreData())
            throw SegmentUnreadable{};
        const int take = std::min(remaining, end_ - at_);
        const unsigned char* from = bytesOf(page_.record) + at_;
        joined_.insert(joined_.end(), from, from + take);
        at_ += take;
        remaining -= take;
    }
    list_ = joined_.data();
    return true;
}

int listInstances(const unsigned char* list, int size, qint64 columns)
{
    // One instance a value, each value ending at a byte below 0x80, but for a
    // column's marker: 1, then the column's number. A list of one column has
    // at most the one marker in front, counted aside; the rest of it is
    // counted without a branch, and read value by value only when it holds
    // another marker or a nought where a value begins.
    int at = 0;
    int n = 0;
    if (size > 1 && list[0] == 1) {
        at = 1;
        if (segmentVarint(list, at, size) >= quint64(columns))
            throw SegmentUnreadable{};
    }
    if (at >= size || list[at] < 2 || list[size - 1] >= 0x80)
        throw SegmentUnreadable{};
    // A value beginning 0x80 is one written longer than it needs, maybe a marker.
    int odd = list[at] == 0x80;
    for (int i = at + 1; i < size; ++i) {
        const unsigned char before = list[i - 1];
        n += before < 0x80;
        odd += ((list[i] < 2) | (list[i] == 0x80)) & (before < 0x80);
    }
    // A value of five bytes or more, which the tool never writes, is read one
    // by one below, where a ninth byte is all the value's own.
    for (int i = at + 3; i < size; ++i)
        odd += (list[i] & list[i - 1] & list[i - 2] & list[i - 3]) >> 7;
    if (odd == 0)
        return n + 1;
    n = 0;
    for (at = 0; at < size;) {
        const quint64 value = segmentVarint(list, at, size);
        if (value >= 2) {
            ++n;
            continue;
        }
        if (value == 0 || segmentVarint(list, at, size) >= quint64(columns) || at >= size)
            throw SegmentUnreadable{}; // a nought, a column the table lacks, or one without its first offset
        int next = at;
        if (segmentVarint(list, next, size) < 2)
            throw SegmentUnreadable{};
    }
    return n;
}

bool listOffsets(const unsigned char* list, int size, qint64& column, std::vector<quint32>& offsets, qint64 columns)
{
    int at = 0;
    column = 0;
    if (size > 0 && list[0] == 1) {
        at = 1;
        column = listValue(list, at, size);
        if (column >= columns)
            throw SegmentUnreadable{};
    }
    offsets.resize(size_t(size));
    quint32* const begin = offsets.data();
    quint32* out = begin;
    // The column's first value is its first offset plus 2, which may be 2; every
    // later one a step of at least 1, plus 2. Offsets only grow: the last one
    // tells whether any went past what the engine keeps.
    quint64 offset = 0;
    const unsigned char* p = list + at;
    const unsigned char* const end = list + size;
    if (p < end && *p == 2) {
        *out++ = 0;
        ++p;
    }
    while (p < end) {
        quint32 value = *p;
        if (value >= 3 && value < 0x80) {
            offset += value - 2;
            *out++ = quint32(offset);
            ++p;
            continue;
        }
        if (value == 1)
            return false;
        if (value < 3)
            throw SegmentUnreadable{}; // a nought, or a position twice
        int from = int(p - list);
        value = listValue(list, from, size);
        p = list + from;
        if (value < 3)
            throw SegmentUnreadable{};
        offset += value - 2;
        if (offset > 0x7FFFFFFF)
            throw SegmentUnreadable{};
        *out++ = quint32(offset);
    }
    if (out == begin || offset > 0x7FFFFFFF)
        throw SegmentUnreadable{};
    offsets.resize(size_t(out - begin));
    return true;
}

void listPositions(const unsigned char* list, int size, std::vector<qint64>& positions, qint64 columns)
{
    walkList(list, size, columns, [&positions](qint64 position) { positions.push_back(position); });
}

} // namespace vantry
