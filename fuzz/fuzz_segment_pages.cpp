// Any leaf pages through the direct reading of a term's doclist: a cursor seeks
// and walks them, and each row's position list is counted and read. Every
// record out of shape must end as SegmentUnreadable: no crash, no read past a
// page, no endless walk, and the readings of one list must agree.
//
// Input: the row id to seek from, a second one, the page after which the
// next term begins (0: none), the key's length and bytes, then the pages,
// each as a length byte and that many bytes.
#include "FuzzFixture.h"

#include "fulltext/SegmentPages.h"

#include <QByteArray>

#include <algorithm>
#include <vector>

using namespace vantry;

namespace {

constexpr int MostPages = 8;
constexpr int MostRows = 5000;

class MemorySource : public SegmentSource {
public:
    std::vector<QByteArray> pages;
    qint64 nextTermPage = 0;

    bool page(qint64 number, QByteArray& record) override
    {
        if (number < 1 || number > qint64(pages.size()))
            return false;
        record = pages[size_t(number - 1)];
        return true;
    }
    std::pair<qint64, qint64> termPages(const QByteArray&) override { return {1, nextTermPage}; }
};

void readList(const unsigned char* list, int size)
{
    int instances = -1;
    try {
        instances = listInstances(list, size);
        FUZZ_CHECK(instances > 0 && instances <= size, "%d instances in a list of %d bytes", instances, size);
    } catch (const SegmentUnreadable&) {
    }
    std::vector<qint64> positions;
    bool positioned = true;
    try {
        listPositions(list, size, positions);
    } catch (const SegmentUnreadable&) {
        positioned = false;
    }
    if (positioned && instances >= 0)
        FUZZ_CHECK(size_t(instances) == positions.size(), "%d instances, %zu positions in %s", instances,
                   positions.size(), QByteArray(reinterpret_cast<const char*>(list), size).toHex(' ').constData());
    qint64 column = 0;
    std::vector<quint32> offsets;
    try {
        if (listOffsets(list, size, column, offsets) && positioned) {
            FUZZ_CHECK(offsets.size() == positions.size(), "%zu offsets, %zu positions", offsets.size(),
                       positions.size());
            for (size_t i = 0; i < offsets.size(); ++i)
                FUZZ_CHECK(positions[i] == (column << 32) + offsets[i], "offset %zu differs from its position", i);
        }
    } catch (const SegmentUnreadable&) {
    }
}

void walk(DoclistCursor& cursor, const QByteArray& key, qint64 from)
{
    try {
        if (!cursor.seek(key, from))
            return;
        qint64 last = cursor.rowid();
        FUZZ_CHECK(last >= from, "seek from %lld stood on %lld", static_cast<long long>(from),
                   static_cast<long long>(last));
        int rows = 0;
        do {
            FUZZ_CHECK(++rows <= MostRows, "more rows than the pages have bytes");
            FUZZ_CHECK(rows == 1 || cursor.rowid() > last, "row ids not ascending");
            FUZZ_CHECK(cursor.listSize() >= 0, "a list of %d bytes", cursor.listSize());
            last = cursor.rowid();
            readList(cursor.list(), cursor.listSize());
        } while (cursor.next());
    } catch (const SegmentUnreadable&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    size_t at = 0;
    const qint64 from = data[at++];
    const qint64 again = data[at++];
    const int nextTerm = data[at++];
    const size_t keyByte = data[at++];
    const size_t keySize = std::min<size_t>(keyByte % 16, size - at);
    const QByteArray key(reinterpret_cast<const char*>(data + at), qsizetype(keySize));
    at += keySize;
    MemorySource source;
    while (at < size && source.pages.size() < MostPages) {
        const size_t lengthByte = data[at++];
        const size_t length = std::min<size_t>(lengthByte, size - at);
        source.pages.emplace_back(reinterpret_cast<const char*>(data + at), qsizetype(length));
        at += length;
    }
    if (source.pages.empty())
        return 0;
    source.nextTermPage = nextTerm % qint64(source.pages.size() + 1);
    DoclistCursor cursor(source, qint64(source.pages.size()));
    walk(cursor, key, from);
    walk(cursor, key, again);
    return 0;
}
