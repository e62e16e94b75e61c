#include "data/ResultSet.h"
#include "data/Connection.h"
#include "data/ResultSetSeek.h"
#include "platform/Error.h"

#include <cstdlib>
#include <system_error>

namespace vantry {
namespace {

constexpr int BlockSize = 256;
constexpr int CacheLimit = 4096;
constexpr int SeekBlockSize = 64;
constexpr int AnchorLimit = 1024;
// A jump that would skip more rows than this starts the pass over the keys.
constexpr int SampleFrom = 16 * BlockSize;

} // namespace

StoredRow StoredRow::fromStatement(const Statement& stmt, int columns)
{
    StoredRow row;
    row.cells_.resize(columns);
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        const Statement::Type type = stmt.type(c);
        if (type == Statement::Type::Text || type == Statement::Type::Blob)
            total += int(stmt.bytes(c).size());
    }
    row.data_.reserve(total);
    for (int c = 0; c < columns; ++c) {
        Cell& cell = row.cells_[c];
        cell.type = stmt.type(c);
        cell.integer = 0;
        cell.real = 0;
        cell.offset = int(row.data_.size());
        cell.length = 0;
        switch (cell.type) {
        case Statement::Type::Integer: cell.integer = stmt.integer(c); break;
        case Statement::Type::Real: cell.real = stmt.real(c); break;
        case Statement::Type::Text:
        case Statement::Type::Blob: {
            const QByteArrayView bytes = stmt.bytes(c);
            cell.length = int(bytes.size());
            row.data_.append(bytes);
            break;
        }
        case Statement::Type::Null: break;
        }
    }
    return row;
}

StoredRow StoredRow::picked(const std::vector<int>& columns) const
{
    StoredRow row;
    for (const int c : columns) {
        Cell cell = cells_[size_t(c)];
        if (cell.type == Statement::Type::Text || cell.type == Statement::Type::Blob) {
            cell.offset = int(row.data_.size());
            row.data_.append(data_.constData() + cells_[size_t(c)].offset, cell.length);
        }
        row.cells_.push_back(cell);
    }
    return row;
}

QVariant StoredRow::value(int column) const
{
    if (column < 0 || column >= int(cells_.size()))
        return {};
    const Cell& cell = cells_[column];
    switch (cell.type) {
    case Statement::Type::Integer: return QVariant(cell.integer);
    case Statement::Type::Real: return QVariant(cell.real);
    case Statement::Type::Text: return QString::fromUtf8(data_.constData() + cell.offset, cell.length);
    case Statement::Type::Blob: return QByteArray(data_.constData() + cell.offset, cell.length);
    case Statement::Type::Null: break;
    }
    return {};
}

ResultSet::ResultSet(std::shared_ptr<Connection> connection, RunStatement statement, std::optional<int> knownCount)
    : connection_(std::move(connection)), run_(std::move(statement))
{
    Statement forward = connection_->prepare(run_.sql);
    run_.values.bindTo(forward);
    const int columns = forward.columnCount();
    for (int c = 0; c < columns; ++c)
        columns_.append(forward.columnName(c));

    if (!run_.streams) {
        // The first row costs the whole result anyway: keep it, and the count comes free.
        materialised_ = true;
        while (forward.step(QStringLiteral("Reading the result")))
            all_.push_back(StoredRow::fromStatement(forward, columns));
        count_ = int(all_.size());
    } else if (knownCount) {
        count_ = *knownCount;
        forward_ = std::move(forward);
    } else {
        // The engine's own count over the statement without its order: it may count a
        // table from its pages' headers or a smaller index. A damaged page is then met
        // when a move reads it. On a line of its own: the body may end in a comment.
        Statement counter = connection_->prepare(QStringLiteral("SELECT count(*) FROM (%1\n)").arg(run_.body));
        run_.values.bindTo(counter);
        if (!counter.step(QStringLiteral("Counting the result")))
            throw connection_->lastError(QStringLiteral("Counting the result"));
        count_ = int(std::min<qint64>(counter.integer(0), INT32_MAX));
        forward_ = std::move(forward);
    }
}

ResultSet::~ResultSet() = default; // the pass over the keys is stopped and awaited

ResultSet::ResultSet(std::shared_ptr<Connection> connection, const QString& sql, KnownRows rows)
    : connection_(std::move(connection)), run_(runStatementOfText(sql)), knownKeys_(std::move(rows.keys))
{
    Statement statement = connection_->prepare(run_.sql);
    knownRow_ = connection_->prepare(rows.rowSql);
    for (int c = 0; c < statement.columnCount(); ++c)
        columns_.append(statement.columnName(c));
    QStringList knownColumns;
    for (int c = 0; c < knownRow_.columnCount(); ++c)
        knownColumns.append(knownRow_.columnName(c));
    if (knownColumns != columns_)
        throw Error(kind::Database, QStringLiteral("The rows read by key are not the statement's"));
    count_ = int(std::min<size_t>(knownKeys_.size(), INT32_MAX));
}

const StoredRow& ResultSet::row(int index)
{
    if (index < 0 || index >= count_)
        throw Error(kind::Database, QStringLiteral("Row %1 is outside the result").arg(index + 1));
    if (materialised_)
        return all_[size_t(index)];
    if (auto it = cache_.find(index); it != cache_.end()) {
        lastIndex_ = index;
        return it->second;
    }
    if (!knownRow_.isNull())
        fetchKnownBlock(blockStartFor(index));
    else if (!forward_.isNull() && index >= forwardNext_ && index - forwardNext_ < BlockSize)
        stepInto(index);
    else
        fetchBlock(index);
    lastIndex_ = index;
    trimCache(index);
    auto it = cache_.find(index);
    if (it == cache_.end())
        throw Error(kind::Database, QStringLiteral("The result changed while it was read"));
    return it->second;
}

// A move backwards (Prior, Prior after Last) gets the block that ends at the row, so the
// next moves the same way find their rows kept; any other jump gets the block that
// starts there, kept inside the result so that Last reads a whole block too.
int ResultSet::blockStartFor(int index) const
{
    if (index < lastIndex_)
        return std::max(0, index - BlockSize + 1);
    return std::max(0, std::min(index, count_ - BlockSize));
}

void ResultSet::stepInto(int index)
{
    const int columns = int(columns_.size());
    while (forwardNext_ <= index) {
        try {
            if (!forward_.step(QStringLiteral("Reading the result")))
                return;
        } catch (...) {
            // A failed statement would start again from its first row: read by position from now on.
            forward_.finalize();
            throw;
        }
        StoredRow row = StoredRow::fromStatement(forward_, columns);
        if (seek_ && forwardNext_ % BlockSize == BlockSize - 1)
            anchors_.insert_or_assign(forwardNext_, seek_->keyOf(row));
        cache_.insert_or_assign(forwardNext_, std::move(row));
        ++forwardNext_;
    }
}

void ResultSet::fetchBlock(int index)
{
    int start = blockStartFor(index);
    int end = std::min(start + BlockSize, count_);
    if (!seek()) {
        fetchByPosition(start);
        return;
    }
    // A seek costs the same wherever it lands, so it reads only the part of the block the
    // next moves want (in a query's matches each row may lie on a page of its own): the
    // rows before the row when moving back, else the rows from it on, and at the end of
    // the result its last rows whole, which a view then shows from the top down.
    const bool backwards = index < lastIndex_;
    const int seekStart =
        backwards ? std::max(start, index + 1 - SeekBlockSize) : std::max(start, std::min(index, end - SeekBlockSize));
    const int seekEnd = backwards ? index + 1 : std::min(end, seekStart + SeekBlockSize);
    if (fetchKeyed(seekStart, seekEnd)) {
        start = seekStart;
        end = seekEnd;
    } else {
        fetchByPosition(start);
    }
    for (const int edge : {start, end - 1})
        if (auto it = cache_.find(edge); it != cache_.end())
            anchors_.insert_or_assign(edge, seek_->keyOf(it->second));
    while (int(anchors_.size()) > AnchorLimit) {
        // Keep the anchors around the block: the next jumps are likelier near it.
        auto farthest = anchors_.begin();
        if (std::abs(anchors_.rbegin()->first - start) > std::abs(farthest->first - start))
            farthest = std::prev(anchors_.end());
        anchors_.erase(farthest);
    }
}

// The row of known key nearest below `index` (-1 for none), and above (count_ for none).
std::pair<int, const StoredRow*> ResultSet::anchorBelow(int index) const
{
    std::pair<int, const StoredRow*> best{-1, nullptr};
    if (auto it = anchors_.lower_bound(index); it != anchors_.begin())
        best = {std::prev(it)->first, &std::prev(it)->second};
    const int sampled = index > 0 ? std::min(int(sample_.size()) - 1, (index - 1) / BlockSize) : -1;
    if (sampled >= 0 && sampled * BlockSize > best.first)
        best = {sampled * BlockSize, &sample_[size_t(sampled)]};
    return best;
}

std::pair<int, const StoredRow*> ResultSet::anchorAbove(int index) const
{
    std::pair<int, const StoredRow*> best{count_, nullptr};
    if (auto it = anchors_.lower_bound(index); it != anchors_.end())
        best = {it->first, &it->second};
    const int sampled = (index + BlockSize - 1) / BlockSize;
    if (sampled < int(sample_.size()) && sampled * BlockSize < best.first)
        best = {sampled * BlockSize, &sample_[size_t(sampled)]};
    return best;
}

// From the row of known key nearest to the block, on either side, or from the end:
// the rows skipped are only those between. A seek skips a row at about twice the cost
// of counting it from the first row (its condition is tested on each), so a block far
// from every row read is counted from the first row, until the pass over the keys is done.
bool ResultSet::fetchKeyed(int start, int end)
{
    takeSample();
    const auto [belowAt, below] = anchorBelow(start);
    const auto [aboveAt, above] = anchorAbove(end);
    const int fromBelow = 2 * (start - belowAt - 1), fromAbove = (above ? 2 : 1) * (aboveAt - end);
    if (std::min({start, fromBelow, fromAbove}) > SampleFrom)
        startSampling();
    if (start <= std::min(fromBelow, fromAbove))
        return false; // from the first row by position is as near
    Statement block;
    const bool reversed = fromAbove < fromBelow || !below;
    if (!reversed)
        block = seek_->after(*connection_, *below, start - belowAt - 1, end - start);
    else if (!above)
        block = seek_->fromEnd(*connection_, aboveAt - end, end - start);
    else
        block = seek_->before(*connection_, *above, aboveAt - end, end - start);
    if (block.isNull())
        return false;
    ++blockReads_;
    std::vector<StoredRow> rows;
    rows.reserve(size_t(end - start));
    const int columns = int(columns_.size());
    while (block.step(QStringLiteral("Reading the result")))
        rows.push_back(StoredRow::fromStatement(block, columns));
    if (int(rows.size()) != end - start)
        return false; // a NULL in the first key field, or the file changed: count the rows instead
    for (int k = 0; k < end - start; ++k)
        cache_.insert_or_assign(reversed ? end - 1 - k : start + k, std::move(rows[size_t(k)]));
    return true;
}

const KeyedSeek* ResultSet::seek()
{
    if (!seekTried_) {
        seekTried_ = true;
        seek_ = KeyedSeek::forStatement(run_, columns_);
    }
    return seek_.get();
}

void ResultSet::readKeysAhead()
{
    // A smaller result has every block near its first row or an anchor.
    if (materialised_ || !knownRow_.isNull() || count_ <= SampleFrom || !seek())
        return;
    startSampling();
}

void ResultSet::startSampling()
{
    if (sampleStarted_)
        return;
    sampleStarted_ = true;
    try {
        sampling_ = std::make_unique<KeyPass>(connection_->directory(), seek_->keysStatement(), run_.values, count_, BlockSize);
    } catch (const std::system_error&) {
        // No thread to be had: the jumps count rows as before.
    }
}

void ResultSet::takeSample()
{
    if (sampling_ && sampling_->takeIfDone(sample_))
        sampling_.reset();
}

void ResultSet::fetchByPosition(int start)
{
    Statement block =
        connection_->prepare(QStringLiteral("SELECT * FROM (%1) LIMIT %2 OFFSET %3")
                                .arg(run_.sql, QString::number(BlockSize), QString::number(start)));
    run_.values.bindTo(block);
    ++blockReads_;
    const int columns = int(columns_.size());
    for (int index = start; block.step(QStringLiteral("Reading the result")); ++index)
        cache_.insert_or_assign(index, StoredRow::fromStatement(block, columns));
}

void ResultSet::fetchKnownBlock(int start)
{
    const int columns = int(columns_.size());
    for (int index = start; index < std::min(count_, start + BlockSize); ++index) {
        knownRow_.reset();
        knownRow_.bind(1, knownKeys_[size_t(index)]);
        if (!knownRow_.step(QStringLiteral("Reading the result")))
            throw Error(kind::Database, QStringLiteral("The result changed while it was read"));
        cache_.insert_or_assign(index, StoredRow::fromStatement(knownRow_, columns));
    }
    knownRow_.reset();
}

void ResultSet::trimCache(int around)
{
    if (int(cache_.size()) <= CacheLimit)
        return;
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (std::abs(it->first - around) > CacheLimit / 4)
            it = cache_.erase(it);
        else
            ++it;
    }
}

} // namespace vantry
