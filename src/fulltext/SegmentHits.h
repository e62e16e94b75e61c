#pragma once
#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantry {

class Connection;
class SegmentSource;
struct HitTerm;
struct TextHits;

// The text index read without the engine's statements: an index the tool
// wrote and optimized into one segment, in the record format it writes.
// The engine walks a term's rows one statement step each and can walk a
// whole term inside one step only over the whole table; reading the segment
// directly costs a fraction of either and splits by rows as well.
class SegmentIndex {
public:
    // Null when the index is not one whole segment the reading here knows
    // (another format version, segments being merged, a record out of shape).
    static std::unique_ptr<SegmentIndex> open(Connection& connection);

    // The pages of the segment through `connection` (one thread's own), whose
    // text index must be the same file.
    std::unique_ptr<SegmentSource> sourceOn(Connection& connection) const;

    qint64 lastPage() const { return lastPage_; }
    qint64 rows() const { return rows_; }
    qint64 tokens() const { return tokens_; }
    qint64 columns() const { return columns_; }

private:
    SegmentIndex() = default;
    qint64 segment_ = 0;
    qint64 firstPage_ = 0;
    qint64 lastPage_ = 0;
    qint64 rows_ = 0;
    qint64 tokens_ = 0;
    qint64 columns_ = 0;
};

// One search term as the index's keys: a word, a phrase of several tokens,
// or a prefix as every term it stands for.
struct SegmentTerm {
    enum class Kind { Word, Phrase, AnyOf };
    Kind kind = Kind::Word;
    std::vector<QByteArray> keys; // the index's own form: its index byte, then the token's bytes
    std::vector<int> sequence;    // Phrase: its tokens in order, as indexes into `keys`
};

// The terms (see hitTerms) as keys, or none when one of them cannot be read
// here: a word the tokenizer makes no single token of, a prefix whose terms
// the index does not list soundly, or lists too many of.
std::optional<std::vector<SegmentTerm>> segmentTerms(Connection& connection, const std::vector<HitTerm>& terms);

// What gatherTextHits gathers, read from the segment: the rows with ids from
// `first` to `last` holding every term. Raises SegmentUnreadable when a page
// is not as the engine writes it, Error when `stop` says so.
TextHits gatherSegmentHits(SegmentSource& source, const SegmentIndex& index, const std::vector<SegmentTerm>& terms,
                           qint64 first, qint64 last, const std::function<bool()>& stop = {});

} // namespace vantry
