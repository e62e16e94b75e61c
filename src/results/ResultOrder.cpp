#include "results/ResultOrder.h"
#include "data/Query.h"
#include "data/ArticleRankTable.h"
#include "data/Connection.h"
#include "data/Dialect.h"
#include "data/EngineLimits.h"
#include "data/FieldNames.h"
#include "data/ListSortKeys.h"
#include "core/Limits.h"
#include "platform/Error.h"


#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sqlite3.h>

namespace vantry {
namespace {

QString quotedName(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

RankedColumn rankedColumn(int column)
{
    switch (column) {
    case PageColumn: return RankedColumn::Page;
    case TypeColumn: return RankedColumn::Type;
    case TitleColumn: return RankedColumn::Title;
    case AuthorsColumn: return RankedColumn::Authors;
    default: return RankedColumn::Issue; // month and year follow the issue
    }
}

QString statementOfLines(const QStringList& lines)
{
    QString sql = translateStatement(lines).trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    return sql;
}

// Bytes appended to one block grown in place: the system moves a large block's
// pages rather than copying them, where a QByteArray would hold the old block
// and the new one at once (a million titles: 100 MB instead of 45).
class GrowingBytes {
public:
    GrowingBytes() = default;
    GrowingBytes(GrowingBytes&& other) noexcept { swap(other); }
    GrowingBytes& operator=(GrowingBytes&& other) noexcept
    {
        GrowingBytes gone(std::move(other));
        swap(gone);
        return *this;
    }
    ~GrowingBytes() { std::free(data_); }

    void append(const char* bytes, qsizetype count)
    {
        if (count <= 0)
            return;
        if (size_ + count > capacity_) {
            const qsizetype capacity = std::max(size_ + count, std::max<qsizetype>(4096, capacity_ * 2));
            char* grown = static_cast<char*>(std::realloc(data_, size_t(capacity)));
            if (!grown)
                throw std::bad_alloc();
            data_ = grown;
            capacity_ = capacity;
        }
        std::memcpy(data_ + size_, bytes, size_t(count));
        size_ += count;
    }
    void append(char c) { append(&c, 1); }
    qsizetype size() const { return size_; }
    char* data() { return data_; }
    const char* constData() const { return data_; }

private:
    void swap(GrowingBytes& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    char* data_ = nullptr;
    qsizetype size_ = 0, capacity_ = 0;
};

// The sort keys of a whole list packed in one buffer, a few bytes a row more than
// the keys themselves; a key compares by its bytes. The engine's own sort held
// every row in its memory several times over (about 85 MB for a million titles).
class PackedKeys {
public:
    void reserve(qsizetype rows) { starts_.reserve(size_t(rows) + 1); }

    void add(QByteArrayView key)
    {
        starts_.push_back(quint32(data_.size()));
        data_.append(key.data(), key.size());
        if (data_.size() > limits::EngineHardHeapBytes)
            throw Error(kind::Database, QStringLiteral("Sorting the list: ") + boundMessage(SQLITE_NOMEM));
    }
    void finish() { starts_.push_back(quint32(data_.size())); }
    qsizetype rows() const { return qsizetype(starts_.size()) - 1; }

    // The first four bytes, zero-padded: a row whose head is lower is lower by compare().
    quint32 head(qsizetype row) const
    {
        const char* const key = data_.constData() + starts_[size_t(row)];
        const qsizetype length = starts_[size_t(row) + 1] - starts_[size_t(row)];
        quint32 head = 0;
        for (int i = 0; i < 4; ++i)
            head |= quint32(i < length ? static_cast<unsigned char>(key[i]) : 0) << (24 - 8 * i);
        return head;
    }

    int compare(qsizetype a, qsizetype b) const
    {
        const char* const keyA = data_.constData() + starts_[size_t(a)];
        const char* const keyB = data_.constData() + starts_[size_t(b)];
        const qsizetype lengthA = starts_[size_t(a) + 1] - starts_[size_t(a)];
        const qsizetype lengthB = starts_[size_t(b) + 1] - starts_[size_t(b)];
        const int bytes = std::memcmp(keyA, keyB, size_t(std::min(lengthA, lengthB)));
        if (bytes != 0)
            return bytes < 0 ? -1 : 1;
        return lengthA == lengthB ? 0 : lengthA < lengthB ? -1 : 1;
    }

private:
    GrowingBytes data_;
    std::vector<quint32> starts_; // data_ stays below the engine's memory bound
};

// Tells a WorkProgress of the work as one rising count of 2 x the rows: the rows
// read are the first half, the sort's passes over them the second.
class SortProgress {
public:
    // Often enough for a live progress bar, seldom enough to cost nothing.
    static constexpr qint64 Every = 1024;

    explicit SortProgress(const WorkProgress& progress) : progress_(progress) {}
    // Raises WorkCancelled when the answer is no.
    void report(qint64 done, qint64 total)
    {
        if (!progress_ || (reported_ >= 0 && done <= reported_))
            return;
        reported_ = done;
        if (!progress_(done, total))
            throw WorkCancelled{};
    }

private:
    const WorkProgress& progress_;
    qint64 reported_ = -1;
};

// Each row with the start of its key beside it: most comparisons end there,
// without a look into the packed keys.
struct SortRow {
    quint32 head;
    int row;
};

// Sorts `rows` by `less` (a total order) in short runs, then merges them pass by
// pass, so that the progress moves and a stop is heard within milliseconds even
// for a million rows. The merges keep the shorter run aside: at most half the
// rows more.
template <typename Less> void sortRows(std::vector<SortRow>& rows, SortProgress& reports, const Less& less)
{
    constexpr size_t RunRows = 1024; // 2^10: ten of the steps counted below
    constexpr qint64 RunLevels = 10;
    const size_t n = rows.size();
    qint64 passes = 0;
    for (size_t width = RunRows; width < n; width *= 2)
        ++passes;
    // Each row counts once for each of the runs' levels and once for each pass.
    const qint64 levels = RunLevels + passes;
    // About a thousand reports, as many as the reading makes of a million rows.
    const qint64 reportEvery = std::max<qint64>(1, qint64(n) / 1024);
    qint64 steps = 0;
    qint64 reportedAt = qint64(n);
    const auto step = [&](qint64 count) {
        steps += count;
        const qint64 done = qint64(n) + steps / levels;
        if (done - reportedAt >= reportEvery) {
            reportedAt = done;
            reports.report(done, 2 * qint64(n));
        }
    };
    for (size_t lo = 0; lo < n; lo += RunRows) {
        const size_t hi = std::min(n, lo + RunRows);
        std::sort(rows.begin() + qsizetype(lo), rows.begin() + qsizetype(hi), less);
        step(qint64(hi - lo) * RunLevels);
    }
    std::vector<SortRow> aside;
    for (size_t width = RunRows; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(n, lo + width), hi = std::min(n, lo + 2 * width);
            qint64 moved = 0;
            if (mid - lo <= hi - mid) {
                // From the front, with the left run aside.
                aside.assign(rows.begin() + qsizetype(lo), rows.begin() + qsizetype(mid));
                size_t a = 0, b = mid, out = lo;
                while (a < aside.size()) {
                    rows[out++] = b < hi && less(rows[b], aside[a]) ? rows[b++] : aside[a++];
                    if (++moved % SortProgress::Every == 0)
                        step(SortProgress::Every);
                }
            } else {
                // From the back, with the right run aside.
                aside.assign(rows.begin() + qsizetype(mid), rows.begin() + qsizetype(hi));
                size_t a = mid, b = aside.size(), out = hi;
                while (b > 0) {
                    rows[--out] = a > lo && less(aside[b - 1], rows[a - 1]) ? rows[--a] : aside[--b];
                    if (++moved % SortProgress::Every == 0)
                        step(SortProgress::Every);
                }
            }
            // The rows left where they were count as passed over too.
            step(qint64(hi - lo) - moved / SortProgress::Every * SortProgress::Every);
        }
    }
    reports.report(2 * qint64(n), 2 * qint64(n));
}

} // namespace

namespace {

// Every column of the base read, as the main window reads it: with only a few,
// the engine may read them from an index, in another order.
QString sortKeysOver(const QString& base, int column)
{
    QStringList fields;
    for (const QString& name : keyFields(rankedColumn(column)))
        fields.append(QStringLiteral("L.") + quotedName(name));
    return QStringLiteral("SELECT L.%1, %2, L.* FROM (\n%3\n) AS L")
        .arg(quotedName(field::ArticleId), fields.join(QStringLiteral(", ")), base);
}

// The rows of the main window's list in its order: its statement's, or those of
// a ranked list (Find's matches, which no statement orders) read by id.
class ListRows {
public:
    // `select` reads from "(%1) AS L", the list's statement put in its place.
    ListRows(Connection& connection, const QString& select, const ListSource& source)
        : ranked_(source.rankedIds()),
          statement_(connection.prepare(select.arg(ranked_ ? QStringLiteral(R"(SELECT ARTICLE.* FROM ARTICLE WHERE ARTICLE."Article ID" = ?1)")
                                                           : source.run.sql)))
    {
        if (!ranked_)
            source.run.values.bindTo(statement_);
    }
    bool step()
    {
        if (!ranked_)
            return statement_.step(QStringLiteral("Sorting the list"));
        if (next_ == ranked_->size())
            return false;
        statement_.reset();
        statement_.bind(1, (*ranked_)[next_++]);
        if (!statement_.step(QStringLiteral("Sorting the list")))
            throw Error(kind::Database, QStringLiteral("The result changed while it was read"));
        return true;
    }
    Statement& statement() { return statement_; }

private:
    const std::vector<qint64>* ranked_;
    size_t next_ = 0;
    Statement statement_;
};

} // namespace

ListSource::ListSource(const QStringList& lines) : run(runStatementOfText(statementOfLines(lines))) {}

ListSource ListSource::of(const Query& articles)
{
    ListSource source;
    source.run = articles.runStatement();
    source.query = articles.articleQuery();
    return source;
}

ListSource ListSource::of(Connection& connection, const ArticleQuery& query)
{
    ListSource source;
    source.run = runStatementOf(query, articleTableFactsOf(connection));
    source.query = query;
    return source;
}

const std::vector<qint64>* ListSource::rankedIds() const
{
    return query && query->kind == ArticleQuery::Kind::Ranked ? &query->rankedIds : nullptr;
}

std::optional<std::vector<ListEntry>> sortedByStoredRanks(Connection& connection, const ListSource& source, int column,
                                                         Qt::SortOrder order, const AuthorList& authors,
                                                         qsizetype expectedRows, const WorkProgress& progress)
{
    std::optional<StoredRanks> stored = readStoredRanks(connection, rankedColumn(column), authors);
    if (!stored)
        return std::nullopt;
    // As for the keys: the rows read are the first half of the work, the sort the second.
    const qint64 total = 2 * std::max<qint64>(expectedRows, 1);
    SortProgress reports(progress);
    reports.report(0, total); // a stop is heard before any work
    const bool descending = order == Qt::DescendingOrder;
    std::vector<quint32> rowRanks;
    std::vector<qint64> ids;
    // The value tells which articles the list holds: a type and issue's are found by the
    // type and issue stored beside the ranks, and every article's are the stored order itself.
    const bool typeAndIssue = source.query && source.query->isTypeAndIssueOnly();
    const QueryCriteria* criteria = typeAndIssue ? &source.query->criteria : nullptr;
    std::optional<std::vector<quint32>> places;
    if (criteria && (criteria->type || criteria->issue)) {
        // A query of a type and issue gives its articles in the whole list's order (see
        // storedPlacesOf): they are found by their type and issue stored beside the ranks.
        bool whole = true;
        const qint64 issue = criteria->issueText.toLongLong(&whole);
        if (!criteria->issue || whole)
            places = storedPlacesOf(connection, criteria->type ? std::optional<QString>(criteria->typeText) : std::nullopt,
                                    criteria->issue ? std::optional<qint64>(issue) : std::nullopt);
        if (places && qsizetype(places->size()) != expectedRows)
            places.reset();
    }
    if (criteria && !criteria->type && !criteria->issue && qsizetype(stored->ids.size()) == expectedRows) {
        // The whole list in the main window's order: the stored order itself.
        rowRanks = std::move(stored->ranks);
        ids = std::move(stored->ids);
    } else if (places) {
        rowRanks.reserve(places->size());
        ids.reserve(places->size());
        for (const quint32 place : *places) {
            rowRanks.push_back(stored->ranks[place]);
            ids.push_back(stored->ids[place]);
        }
    } else {
        // The list's articles in its order, each with its rank found by its id.
        std::vector<std::pair<qint64, quint32>> rankOf(stored->ids.size());
        for (size_t i = 0; i < stored->ids.size(); ++i)
            rankOf[i] = {stored->ids[i], stored->ranks[i]};
        stored.reset();
        std::sort(rankOf.begin(), rankOf.end());
        ListRows rows(connection, QStringLiteral("SELECT L.%1, L.* FROM (\n%2\n) AS L").arg(quotedName(field::ArticleId)),
                      source);
        Statement& statement = rows.statement();
        ids.reserve(size_t(std::max<qsizetype>(0, expectedRows)));
        rowRanks.reserve(ids.capacity());
        for (qint64 done = 0;; ++done) {
            if (done % SortProgress::Every == 0)
                reports.report(std::min(done, total / 2), total);
            if (!rows.step())
                break;
            if (statement.type(0) != Statement::Type::Integer)
                return std::nullopt;
            const qint64 id = statement.integer(0);
            const auto at = std::lower_bound(rankOf.begin(), rankOf.end(), std::pair<qint64, quint32>(id, 0));
            if (at == rankOf.end() || at->first != id)
                return std::nullopt; // an article the ranks do not know: sorted from its keys
            ids.push_back(id);
            rowRanks.push_back(at->second);
        }
    }
    const qint64 rows = std::max<qint64>(total / 2, qint64(rowRanks.size()));
    reports.report(rows, 2 * rows);
    const std::vector<int> sorted = orderByRanks(rowRanks, descending);
    std::vector<ListEntry> entries;
    entries.reserve(sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i % SortProgress::Every == 0)
            reports.report(rows + qint64(i), 2 * rows);
        entries.push_back({sorted[i], ids[size_t(sorted[i])]});
    }
    reports.report(2 * rows, 2 * rows);
    return entries;
}

std::vector<ListEntry> readSortedOrder(Connection& connection, const ListSource& source, int column,
                                       Qt::SortOrder order, const AuthorList& authors, qsizetype expectedRows,
                                       const WorkProgress& progress)
{
    if (auto ranked = sortedByStoredRanks(connection, source, column, order, authors, expectedRows, progress))
        return std::move(*ranked);
    return readSortedFromKeys(connection, source, column, order, authors, expectedRows, progress);
}

std::vector<ListEntry> readSortedFromKeys(Connection& connection, const ListSource& source, int column,
                                          Qt::SortOrder order, const AuthorList& authors, qsizetype expectedRows,
                                          const WorkProgress& progress)
{
    ListRows read(connection, sortKeysOver(QStringLiteral("%1"), column), source);
    Statement& statement = read.statement();
    std::vector<qint64> ids;
    PackedKeys keys;
    ids.reserve(size_t(std::max<qsizetype>(0, expectedRows)));
    keys.reserve(std::max<qsizetype>(0, expectedRows));
    SortProgress reports(progress);
    QByteArray key;
    for (qint64 done = 0;; ++done) {
        if (done % SortProgress::Every == 0)
            reports.report(done, 2 * std::max<qint64>(expectedRows, done));
        if (!read.step())
            break;
        ids.push_back(statement.integer(0));
        key.resize(0); // its room kept for the next
        appendColumnKey(key, statement, 1, rankedColumn(column), authors);
        keys.add(key);
    }
    statement.finalize();
    keys.finish();

    std::vector<SortRow> rows(size_t(keys.rows()));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = {keys.head(qsizetype(i)), int(i)};
    const bool descending = order == Qt::DescendingOrder;
    // Rows that tie keep the main window's order, in either direction.
    sortRows(rows, reports, [&](const SortRow& a, const SortRow& b) {
        const int c = a.head != b.head ? (a.head < b.head ? -1 : 1) : keys.compare(a.row, b.row);
        return c != 0 ? (descending ? c > 0 : c < 0) : a.row < b.row;
    });
    keys = PackedKeys();

    std::vector<ListEntry> entries;
    entries.reserve(rows.size());
    for (const SortRow& r : rows)
        entries.push_back({r.row, ids[size_t(r.row)]});
    return entries;
}

} // namespace vantry
