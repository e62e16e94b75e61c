#pragma once
#include <QByteArray>
#include <QtGlobal>

#include <limits>
#include <utility>
#include <vector>

namespace vantry {

// A record of the index that is not as the engine writes it: whoever reads
// it directly gives up and lets the engine read it.
struct SegmentUnreadable {};

// Where the leaf pages of one segment of the index come from.
class SegmentSource {
public:
    virtual ~SegmentSource() = default;
    // The page's record; false when the segment has no such page.
    virtual bool page(qint64 number, QByteArray& record) = 0;
    // The first page on which a term at or after `key` (the index's own form,
    // its index byte first) may begin, and the next page after it on which
    // any term begins, or 0 when none does.
    virtual std::pair<qint64, qint64> termPages(const QByteArray& key) = 0;
};

// One leaf page: its header and the places its terms begin.
struct LeafPage {
    QByteArray record;
    int firstRowid = 0; // where the first row starting before any term begins, or 0
    int size = 0;       // where the page's data ends and its footer begins
    std::vector<int> terms;

    // Raises SegmentUnreadable when the header or the footer are out of place.
    void parse();
    // Where the data of a doclist running onto this page from the last one ends.
    int continuationEnd() const { return terms.empty() ? size : terms.front(); }
};

// The engine's varint (most significant seven bits first, nine bytes at most,
// the ninth whole) at `at`, before `end`. Raises SegmentUnreadable past it.
quint64 segmentVarintLong(const unsigned char* data, int& at, int end);
inline quint64 segmentVarint(const unsigned char* data, int& at, int end)
{
    if (at < end && data[at] < 0x80)
        return data[at++];
    return segmentVarintLong(data, at, end);
}

// The rows of one term's doclist, in the order of their ids, each with its
// position list, joined where it runs over several pages. Reads only what
// it needs: seek finds the page a row starts on by the rows that begin pages.
class DoclistCursor {
public:
    DoclistCursor(SegmentSource& source, qint64 lastPage) : source_(source), lastPage_(lastPage) {}

    // To the term's first row with an id of `from` or more; false when it has none.
    bool seek(const QByteArray& key, qint64 from);
    // To the next row; false past the last.
    bool next();

    qint64 rowid() const { return rowid_; }
    const unsigned char* list() const { return list_; }
    int listSize() const { return listSize_; }

private:
    bool findTerm(const QByteArray& key);
    qint64 firstRowidOf(qint64& number, qint64 last);
    void load(qint64 number);
    void startAt(int at, int end);
    bool readRow();
    bool moreData();

    SegmentSource& source_;
    qint64 lastPage_;
    LeafPage page_;
    qint64 number_ = 0;
    int at_ = 0;
    int end_ = 0;
    bool cutByTerm_ = false; // the doclist ends at end_ on this page
    qint64 nextTermPage_ = 0;
    bool first_ = false;     // the next row id is the doclist's first, written whole
    qint64 rowid_ = 0;
    bool haveRow_ = false; // rowid_ is a row of this doclist, the base of the next one's step
    const unsigned char* list_ = nullptr;
    int listSize_ = 0;
    std::vector<unsigned char> joined_;
    LeafPage probe_;
};

// The instances in a position list: its offsets, in every column, as the engine counts them.
// A column of `columns` or more (the table's count) is out of shape.
int listInstances(const unsigned char* list, int size, qint64 columns = std::numeric_limits<qint64>::max());
// The offsets of a list whose positions are all in one column, ascending,
// with that column; false for a list over several columns.
bool listOffsets(const unsigned char* list, int size, qint64& column, std::vector<quint32>& offsets,
                 qint64 columns = std::numeric_limits<qint64>::max());
// Its positions, (column << 32) + offset, ascending.
void listPositions(const unsigned char* list, int size, std::vector<qint64>& positions,
                   qint64 columns = std::numeric_limits<qint64>::max());

} // namespace vantry
