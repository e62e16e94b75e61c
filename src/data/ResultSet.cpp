#include "data/ResultSet.h"
#include "data/Connection.h"
#include "platform/Error.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>

namespace vantry {
namespace {

constexpr int BlockSize = 256;
constexpr int CacheLimit = 4096;

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

// The statement that counts the rows of `sql`. It still reads every row, so that a
// damaged table fails at open, but in the table's own order: a final ORDER BY changes
// no count and would make the engine read the rows through the index, one seek per
// row (twice the time). "LIMIT -1" keeps the statement a subquery of its own, so
// that the count cannot skip the table for a smaller index. A statement with a LIMIT
// of its own is counted as it stands.
QString countingStatement(const QString& sql)
{
    int depth = 0;
    qsizetype orderAt = -1;
    bool limitAfter = false;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            for (++i; i < n; ++i) {
                if (sql[i] != close)
                    continue;
                if (close != QLatin1Char(']') && i + 1 < n && sql[i + 1] == close) {
                    ++i; // a doubled quote stands for one
                    continue;
                }
                break;
            }
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
            const qsizetype start = i;
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_') || sql[i] == QLatin1Char('$')))
                ++i;
            if (depth == 0) {
                const QStringView word = QStringView(sql).mid(start, i - start);
                if (word.compare(QLatin1String("ORDER"), Qt::CaseInsensitive) == 0) {
                    orderAt = start;
                    limitAfter = false;
                } else if (word.compare(QLatin1String("LIMIT"), Qt::CaseInsensitive) == 0) {
                    limitAfter = true;
                }
            }
        } else {
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')'))
                --depth;
            ++i;
        }
    }
    if (limitAfter)
        return QStringLiteral("SELECT count(*) FROM (%1)").arg(sql);
    // On a line of its own: the statement may end in a line comment.
    return QStringLiteral("SELECT count(*) FROM (%1\nLIMIT -1)").arg(orderAt >= 0 ? sql.left(orderAt) : sql);
}

} // namespace

StoredRow StoredRow::fromStatement(sqlite3_stmt* stmt, int columns)
{
    StoredRow row;
    row.cells_.resize(columns);
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        int type = sqlite3_column_type(stmt, c);
        if (type == SQLITE_TEXT || type == SQLITE_BLOB)
            total += sqlite3_column_bytes(stmt, c);
    }
    row.data_.reserve(total);
    for (int c = 0; c < columns; ++c) {
        Cell& cell = row.cells_[c];
        cell.type = sqlite3_column_type(stmt, c);
        cell.integer = 0;
        cell.real = 0;
        cell.offset = int(row.data_.size());
        cell.length = 0;
        switch (cell.type) {
        case SQLITE_INTEGER: cell.integer = sqlite3_column_int64(stmt, c); break;
        case SQLITE_FLOAT: cell.real = sqlite3_column_double(stmt, c); break;
        case SQLITE_TEXT: {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            cell.length = sqlite3_column_bytes(stmt, c);
            row.data_.append(text, cell.length);
            break;
        }
        case SQLITE_BLOB: {
            const char* blob = static_cast<const char*>(sqlite3_column_blob(stmt, c));
            cell.length = sqlite3_column_bytes(stmt, c);
            row.data_.append(blob, cell.length);
            break;
        }
        default: break;
        }
    }
    return row;
}

QVariant StoredRow::value(int column) const
{
    if (column < 0 || column >= int(cells_.size()))
        return {};
    const Cell& cell = cells_[column];
    switch (cell.type) {
    case SQLITE_INTEGER: return QVariant(cell.integer);
    case SQLITE_FLOAT: return QVariant(cell.real);
    case SQLITE_TEXT: return QString::fromUtf8(data_.constData() + cell.offset, cell.length);
    case SQLITE_BLOB: return QByteArray(data_.constData() + cell.offset, cell.length);
    default: return {};
    }
}

ResultSet::ResultSet(std::shared_ptr<Connection> connection, const QString& sql)
    : connection_(std::move(connection)), sql_(sql)
{
    forward_ = connection_->prepare(sql_);
    const int columns = sqlite3_column_count(forward_);
    for (int c = 0; c < columns; ++c)
        columns_.append(QString::fromUtf8(sqlite3_column_name(forward_, c)));

    try {
        if (sortsWholeResult()) {
            // The first row costs the whole result anyway: keep it, and the count comes free.
            materialised_ = true;
            for (;;) {
                int rc = sqlite3_step(forward_);
                if (rc == SQLITE_DONE)
                    break;
                if (rc != SQLITE_ROW)
                    throw connection_->lastError(QStringLiteral("Reading the result"));
                all_.push_back(StoredRow::fromStatement(forward_, columns));
            }
            count_ = int(all_.size());
            sqlite3_finalize(forward_);
            forward_ = nullptr;
        } else {
            Statement counter;
            counter.stmt = connection_->prepare(countingStatement(sql_));
            int rc = sqlite3_step(counter.stmt);
            if (rc != SQLITE_ROW)
                throw connection_->lastError(QStringLiteral("Counting the result"));
            count_ = int(std::min<sqlite3_int64>(sqlite3_column_int64(counter.stmt, 0), INT32_MAX));
        }
    } catch (...) {
        sqlite3_finalize(forward_);
        forward_ = nullptr;
        throw;
    }
}

ResultSet::~ResultSet() { sqlite3_finalize(forward_); }

bool ResultSet::sortsWholeResult() const
{
    Statement plan;
    const QByteArray text = "EXPLAIN QUERY PLAN " + sql_.toUtf8();
    if (sqlite3_prepare_v2(connection_->handle(), text.constData(), int(text.size()), &plan.stmt, nullptr) != SQLITE_OK)
        return true; // cannot tell: keep the rows, which is always correct
    while (sqlite3_step(plan.stmt) == SQLITE_ROW) {
        const char* detail = reinterpret_cast<const char*>(sqlite3_column_text(plan.stmt, 3));
        if (detail && std::strstr(detail, "USE TEMP B-TREE"))
            return true;
    }
    return false;
}

const StoredRow& ResultSet::row(int index)
{
    if (index < 0 || index >= count_)
        throw Error(kind::Database, QStringLiteral("Row %1 is outside the result").arg(index + 1));
    if (materialised_)
        return all_[size_t(index)];
    if (auto it = cache_.find(index); it != cache_.end())
        return it->second;
    if (forward_ && index >= forwardNext_ && index - forwardNext_ < BlockSize)
        stepInto(index);
    else
        fetchBlock(index < forwardNext_ ? std::max(0, index - BlockSize + 1) : index);
    trimCache(index);
    auto it = cache_.find(index);
    if (it == cache_.end())
        throw Error(kind::Database, QStringLiteral("The result changed while it was read"));
    return it->second;
}

void ResultSet::stepInto(int index)
{
    const int columns = int(columns_.size());
    while (forwardNext_ <= index) {
        int rc = sqlite3_step(forward_);
        if (rc == SQLITE_DONE)
            return;
        if (rc != SQLITE_ROW) {
            Error failure = connection_->lastError(QStringLiteral("Reading the result"));
            // A failed statement would start again from its first row: read by position from now on.
            sqlite3_finalize(forward_);
            forward_ = nullptr;
            throw failure;
        }
        cache_.insert_or_assign(forwardNext_, StoredRow::fromStatement(forward_, columns));
        ++forwardNext_;
    }
}

void ResultSet::fetchBlock(int start)
{
    Statement block;
    block.stmt = connection_->prepare(QStringLiteral("SELECT * FROM (%1) LIMIT %2 OFFSET %3").arg(sql_).arg(BlockSize).arg(start));
    const int columns = int(columns_.size());
    for (int index = start;; ++index) {
        int rc = sqlite3_step(block.stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            throw connection_->lastError(QStringLiteral("Reading the result"));
        cache_.insert_or_assign(index, StoredRow::fromStatement(block.stmt, columns));
    }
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
