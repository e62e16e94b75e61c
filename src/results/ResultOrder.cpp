#include "results/ResultOrder.h"
#include "data/Connection.h"
#include "data/Dialect.h"
#include "data/EngineLimits.h"
#include "data/FieldNames.h"
#include "data/Limits.h"
#include "platform/Error.h"


#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sqlite3.h>

namespace vantry {
namespace {

QString quotedName(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// Numbers compare as numbers and texts by byte; names and texts of words sort
// without regard to case (the engine's NOCASE: ASCII letters folded).
bool foldsCase(int column) { return column == TypeColumn || column == TitleColumn || column == AuthorsColumn; }

// What a column sorts by. Month and year follow the issue.
QString sortKey(int column)
{
    const QString collation = foldsCase(column) ? QStringLiteral(" COLLATE NOCASE") : QStringLiteral(" COLLATE BINARY");
    switch (column) {
    case PageColumn: return quotedName(field::PageNumber) + collation;
    case TypeColumn: return quotedName(field::ArticleType) + collation;
    case TitleColumn: return quotedName(field::Title) + collation;
    case AuthorsColumn:
        return QStringLiteral("(SELECT %1 FROM AUTHOR WHERE %2 = L.%3)")
                   .arg(quotedName(field::AuthorName), quotedName(field::AuthorId), quotedName(field::Author1))
               + collation;
    case IssueColumn:
    case MonthYearColumn:
    default: return quotedName(field::Issue) + collation;
    }
}

QString baseStatement(const QStringList& baseLines)
{
    QString base = translateStatement(baseLines).trimmed();
    while (base.endsWith(QLatin1Char(';')))
        base.chop(1);
    return base;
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

// The sort keys of a whole list packed in one buffer, a few bytes a row more
// than the values themselves: a storage class, then the number's 8 bytes or the
// text's or blob's bytes. The engine's own sort held every row in its memory
// several times over (about 85 MB for a million titles, against 60 here).
class SortKeys {
public:
    // Texts are kept folded as the engine's NOCASE compares them (ASCII letters
    // only), so that comparing is a plain byte comparison.
    explicit SortKeys(bool noCase = false) : noCase_(noCase) {}
    void reserve(qsizetype rows) { starts_.reserve(size_t(rows) + 1); }

    void add(const Statement& statement, int column)
    {
        starts_.push_back(quint32(data_.size()));
        switch (statement.type(column)) {
        case Statement::Type::Null: data_.append(char(Null)); break;
        case Statement::Type::Integer: appendNumber(Integer, statement.integer(column)); break;
        case Statement::Type::Real: appendNumber(Real, statement.real(column)); break;
        case Statement::Type::Text:
            data_.append(char(Text));
            appendBytes(statement.bytes(column));
            if (noCase_)
                foldFrom(data_.size() - statement.bytes(column).size());
            break;
        case Statement::Type::Blob:
            data_.append(char(Blob));
            appendBytes(statement.bytes(column));
            break;
        }
        if (data_.size() > limits::EngineHardHeapBytes)
            throw Error(kind::Database, QStringLiteral("Sorting the list: ") + boundMessage(SQLITE_NOMEM));
    }
    void finish() { starts_.push_back(quint32(data_.size())); }
    qsizetype rows() const { return qsizetype(starts_.size()) - 1; }

    // The class's rank and the first three bytes of a text or blob, zero-padded: a
    // row whose head is lower is lower by compare().
    quint32 head(qsizetype row) const
    {
        const char* const key = data_.constData() + starts_[size_t(row)];
        quint32 head = quint32(rank(key[0])) << 24;
        if (key[0] == Text || key[0] == Blob) {
            const qsizetype length = starts_[size_t(row) + 1] - starts_[size_t(row)] - 1;
            for (int i = 0; i < 3 && i < length; ++i)
                head |= quint32(static_cast<unsigned char>(key[1 + i])) << (16 - 8 * i);
        }
        return head;
    }

    // The engine's order: nulls, numbers by value, texts by the collation, blobs by byte.
    int compare(qsizetype a, qsizetype b) const
    {
        const char* const keyA = data_.constData() + starts_[size_t(a)];
        const char* const keyB = data_.constData() + starts_[size_t(b)];
        const int classA = rank(keyA[0]), classB = rank(keyB[0]);
        if (classA != classB)
            return classA < classB ? -1 : 1;
        if (keyA[0] == Null)
            return 0;
        if (classA == 1)
            return compareNumbers(keyA, keyB);
        const qsizetype lengthA = starts_[size_t(a) + 1] - starts_[size_t(a)] - 1;
        const qsizetype lengthB = starts_[size_t(b) + 1] - starts_[size_t(b)] - 1;
        const int bytes = std::memcmp(keyA + 1, keyB + 1, size_t(std::min(lengthA, lengthB)));
        if (bytes != 0)
            return bytes < 0 ? -1 : 1;
        return lengthA == lengthB ? 0 : lengthA < lengthB ? -1 : 1;
    }

private:
    enum Class : char { Null, Integer, Real, Text, Blob };
    static int rank(char c)
    {
        switch (c) {
        case Null: return 0;
        case Integer:
        case Real: return 1;
        case Text: return 2;
        default: return 3;
        }
    }

    void appendBytes(QByteArrayView bytes) { data_.append(bytes.data(), bytes.size()); }
    void foldFrom(qsizetype from)
    {
        for (char* c = data_.data() + from; c != data_.data() + data_.size(); ++c)
            if (*c >= 'A' && *c <= 'Z')
                *c = char(*c - 'A' + 'a');
    }
    template <typename Number> void appendNumber(Class c, Number value)
    {
        data_.append(char(c));
        data_.append(reinterpret_cast<const char*>(&value), qsizetype(sizeof value));
    }
    static int compareNumbers(const char* a, const char* b)
    {
        // A long double holds every 64-bit integer and every double exactly.
        const long double x = numberAt(a), y = numberAt(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    static long double numberAt(const char* key)
    {
        if (key[0] == Integer) {
            qint64 i;
            std::memcpy(&i, key + 1, sizeof i);
            return static_cast<long double>(i);
        }
        double d;
        std::memcpy(&d, key + 1, sizeof d);
        return d;
    }

    bool noCase_;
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

QString sortKeyStatement(const QStringList& baseLines, int column)
{
    // Every column of the base read, as the main window reads it: with only two,
    // the engine may read them from an index, in another order.
    return QStringLiteral("SELECT L.%1, %2, L.* FROM (\n%3\n) AS L")
        .arg(quotedName(field::ArticleId), sortKey(column), baseStatement(baseLines));
}

std::vector<ListEntry> readSortedOrder(Connection& connection, const QStringList& baseLines, int column,
                                       Qt::SortOrder order, qsizetype expectedRows, const WorkProgress& progress)
{
    Statement statement = connection.prepare(sortKeyStatement(baseLines, column));
    std::vector<qint64> ids;
    const bool noCase = foldsCase(column);
    SortKeys keys(noCase);
    ids.reserve(size_t(std::max<qsizetype>(0, expectedRows)));
    keys.reserve(std::max<qsizetype>(0, expectedRows));
    SortProgress reports(progress);
    for (qint64 done = 0;; ++done) {
        if (done % SortProgress::Every == 0)
            reports.report(done, 2 * std::max<qint64>(expectedRows, done));
        if (!statement.step(QStringLiteral("Sorting the list")))
            break;
        ids.push_back(statement.integer(0));
        keys.add(statement, 1);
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
    keys = SortKeys(noCase);

    std::vector<ListEntry> entries;
    entries.reserve(rows.size());
    for (const SortRow& r : rows)
        entries.push_back({r.row, ids[size_t(r.row)]});
    return entries;
}

} // namespace vantry
