#include "data/ResultSet.h"
#include "data/Connection.h"
#include "data/SqlTokens.h"
#include "platform/Error.h"

#include <cstdlib>

namespace vantry {
namespace {

constexpr int BlockSize = 256;
constexpr int CacheLimit = 4096;

// The statement that counts the rows of `sql` with the engine's own count: a final
// ORDER BY changes no count, and without it the engine may count a table from its
// pages' headers or a smaller index, without reading the rows. A damaged page is then
// met when a move reads it. A statement with a LIMIT of its own is counted as it stands.
QString countingStatement(const QString& sql)
{
    int depth = 0;
    qsizetype orderAt = -1;
    bool limitAfter = false;
    for (const sql::Token& token : sql::tokenize(sql)) {
        const QStringView text = sql::tokenText(sql, token);
        if (token.kind == sql::TokenKind::Symbol) {
            if (text == u"(")
                ++depth;
            else if (text == u")")
                --depth;
        } else if (token.kind == sql::TokenKind::Word && depth == 0) {
            if (text.compare(QLatin1String("ORDER"), Qt::CaseInsensitive) == 0) {
                orderAt = token.start;
                limitAfter = false;
            } else if (text.compare(QLatin1String("LIMIT"), Qt::CaseInsensitive) == 0) {
                limitAfter = true;
            }
        }
    }
    if (limitAfter)
        return QStringLiteral("SELECT count(*) FROM (%1)").arg(sql);
    // On a line of its own: the statement may end in a line comment.
    return QStringLiteral("SELECT count(*) FROM (%1\n)").arg(orderAt >= 0 ? sql.left(orderAt) : sql);
}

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

ResultSet::ResultSet(std::shared_ptr<Connection> connection, const QString& sql)
    : connection_(std::move(connection)), sql_(sql)
{
    Statement forward = connection_->prepare(sql_);
    const int columns = forward.columnCount();
    for (int c = 0; c < columns; ++c)
        columns_.append(forward.columnName(c));

    if (sortsWholeResult()) {
        // The first row costs the whole result anyway: keep it, and the count comes free.
        materialised_ = true;
        while (forward.step(QStringLiteral("Reading the result")))
            all_.push_back(StoredRow::fromStatement(forward, columns));
        count_ = int(all_.size());
    } else {
        Statement counter = connection_->prepare(countingStatement(sql_));
        if (!counter.step(QStringLiteral("Counting the result")))
            throw connection_->lastError(QStringLiteral("Counting the result"));
        count_ = int(std::min<qint64>(counter.integer(0), INT32_MAX));
        forward_ = std::move(forward);
    }
}

bool ResultSet::sortsWholeResult() const
{
    Statement plan = connection_->tryPrepare("EXPLAIN QUERY PLAN " + sql_.toUtf8());
    if (plan.isNull())
        return true; // cannot tell: keep the rows, which is always correct
    try {
        while (plan.step({}))
            if (plan.bytes(3).contains("USE TEMP B-TREE"))
                return true;
    } catch (const Error&) {
    }
    return false;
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
    if (!forward_.isNull() && index >= forwardNext_ && index - forwardNext_ < BlockSize)
        stepInto(index);
    else
        fetchBlock(blockStartFor(index));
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
        cache_.insert_or_assign(forwardNext_, StoredRow::fromStatement(forward_, columns));
        ++forwardNext_;
    }
}

void ResultSet::fetchBlock(int start)
{
    Statement block =
        connection_->prepare(QStringLiteral("SELECT * FROM (%1) LIMIT %2 OFFSET %3").arg(sql_).arg(BlockSize).arg(start));
    const int columns = int(columns_.size());
    for (int index = start; block.step(QStringLiteral("Reading the result")); ++index)
        cache_.insert_or_assign(index, StoredRow::fromStatement(block, columns));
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
