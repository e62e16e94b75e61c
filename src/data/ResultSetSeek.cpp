/*
 * Reads a block of a sorted result by seeking from the sort key of a row near it, and gathers such
 * keys on a second thread. A KeyedSeek is made from the statement and its columns; ResultSet takes
 * keys from rows it has read, or from a finished KeyPass, and hands one back to reach the rows
 * after or before it. The pass runs the keys statement on a connection of its own. Its thread and
 * its owner share two flags, and the keys change hands only once the done flag is set.
 */
#include "data/ResultSetSeek.h"
#include "data/Connection.h"
#include "data/ResultSet.h"
#include "platform/Error.h"

#include <mutex>
#include <optional>

namespace vantry {
namespace {

// Gives -1 for a missing name and for an ambiguous one: with columns Id and ID, "id" could mean
// either, so no seek is built on it.
int columnNamed(const QStringList& columns, const QString& name)
{
    int found = -1;
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].compare(name, Qt::CaseInsensitive) == 0) {
            if (found >= 0)
                return -1;
            found = c;
        }
    return found;
}

QString quotedName(const QString& name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'); }

} // namespace

// Null means the rows must be read by position. The order has to be total: with ties, a strict
// comparison with the key would drop the rows equal to it.
std::unique_ptr<KeyedSeek> KeyedSeek::forStatement(const RunStatement& statement, const QStringList& columns)
{
    if (!statement.oneTable || !statement.totalOrder || !statement.streams || statement.orderBy.isEmpty())
        return nullptr;
    auto seek = std::unique_ptr<KeyedSeek>(new KeyedSeek);
    seek->body_ = statement.body;
    seek->values_ = statement.values;
    for (const QString& name : statement.orderBy) {
        const int column = columnNamed(columns, name);
        if (column < 0)
            return nullptr;
        // Both lists grow together: entry k of each belongs to the parameter numbered k + 1.
        seek->keyColumns_.push_back(column);
        seek->keyNames_.append(quotedName(columns[column]));
    }
    return seek;
}

QString KeyedSeek::statement(const QString& condition, bool reversed, int skip, int limit) const
{
    // Reversing each field makes rows come nearest first. To read rows 900 to 963 from a key at
    // row 1000, skip is 36 and limit 64; the first row given is 963, and fetchKeyed stores them
    // from the end down.
    QStringList order;
    for (const QString& name : keyNames_)
        order.append(reversed ? name + QStringLiteral(" DESC") : name);
    QString sql = QStringLiteral("SELECT * FROM (%1\n)").arg(body_);
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    return sql + QStringLiteral(" ORDER BY %1 LIMIT %2 OFFSET %3").arg(order.join(QStringLiteral(", ")), QString::number(limit),
                                                                    QString::number(skip));
}

// The result has the column layout of a keysStatement row, so bound takes keys from either source.
StoredRow KeyedSeek::keyOf(const StoredRow& row) const { return row.picked(keyColumns_); }

QString KeyedSeek::keysStatement() const
{
    return QStringLiteral("SELECT %1 FROM (%2\n) ORDER BY %1").arg(keyNames_.join(QStringLiteral(", ")), body_);
}

Statement KeyedSeek::bound(Connection& connection, const QString& sql, const StoredRow& key) const
{
    Statement seek = connection.prepare(sql);
    values_.bindTo(seek);
    for (int k = 0; k < int(keyColumns_.size()); ++k) {
        const int at = seek.parameterIndex(QStringLiteral(":key%1").arg(k + 1).toUtf8().constData());
        switch (key.type(k)) {
        case Statement::Type::Integer: seek.bind(at, key.integer(k)); break;
        case Statement::Type::Text: seek.bindUtf8(at, key.bytes(k)); break;
        // A NULL, real or blob key field gives a null statement, on which fetchKeyed falls back to
        // reading by position.
        default: return {};
        }
    }
    return seek;
}

// In the engine's order NULL comes first, and k > ? and k = ? are never true for a NULL
// k: after a bound row, a NULL field is left out where it should be; before it, it is
// let in by name. The first field alone bounds the index's range.
QString KeyedSeek::afterCondition() const
{
    // Built from the last field outwards. For fields a and b it ends as: a >= :key1 AND (a > :key1
    // OR (a = :key1 AND (b > :key2))).
    const int n = int(keyNames_.size());
    QString condition = QStringLiteral("%1 > :key%2").arg(keyNames_[n - 1], QString::number(n));
    for (int k = n - 1; k-- > 0;)
        condition = QStringLiteral("%1 > :key%2 OR (%1 = :key%2 AND (%3))").arg(keyNames_[k], QString::number(k + 1), condition);
    return QStringLiteral("%1 >= :key1 AND (%2)").arg(keyNames_[0], condition);
}

QString KeyedSeek::beforeCondition() const
{
    const int n = int(keyNames_.size());
    QString condition = QStringLiteral("%1 < :key%2 OR %1 IS NULL").arg(keyNames_[n - 1], QString::number(n));
    for (int k = n - 1; k-- > 0;)
        condition = QStringLiteral("%1 < :key%2 OR %1 IS NULL OR (%1 = :key%2 AND (%3))")
                        .arg(keyNames_[k], QString::number(k + 1), condition);
    // This outer bound also shuts out rows whose first field is NULL. A block reaching them comes
    // back short, which fetchKeyed notices.
    return QStringLiteral("%1 <= :key1 AND (%2)").arg(keyNames_[0], condition);
}

Statement KeyedSeek::after(Connection& connection, const StoredRow& row, int skip, int limit) const
{
    return bound(connection, statement(afterCondition(), false, skip, limit), row);
}

Statement KeyedSeek::before(Connection& connection, const StoredRow& row, int skip, int limit) const
{
    return bound(connection, statement(beforeCondition(), true, skip, limit), row);
}

// Needs no key and has no condition, so NULL rows count too. In 1000 rows, skip 0 and limit 64
// give rows 999 down to 936.
Statement KeyedSeek::fromEnd(Connection& connection, int skip, int limit) const
{
    Statement seek = connection.prepare(statement({}, true, skip, limit));
    values_.bindTo(seek);
    return seek;
}

namespace {
std::mutex watchGuard;
KeyPass::Watch passWatch;
} // namespace

// Owned jointly by the KeyPass and its thread's function, so the flags outlive whichever lets go
// first.
struct KeyPass::Shared {
    std::atomic_bool stop{false};
    std::atomic_bool done{false};
    std::vector<StoredRow> keys; // the pass's own until done
};

void KeyPass::setWatch(Watch watch)
{
    const std::lock_guard<std::mutex> lock(watchGuard);
    passWatch = std::move(watch);
}

// The pass costs more than one count from the first row (about 220 ms at a million
// rows), so the moves go on without it meanwhile.
KeyPass::KeyPass(const QString& directory, const QString& keysSql, BoundValues values, int count, int every)
    : shared_(std::make_shared<Shared>())
{
    // Copied under the lock, so a later setWatch does not touch a pass already built.
    Watch watch;
    {
        const std::lock_guard<std::mutex> lock(watchGuard);
        watch = passWatch;
    }
    thread_ = std::thread([shared = shared_, directory, keysSql, values = std::move(values), count, every,
                           watch = std::move(watch)] {
        std::vector<StoredRow> keys;
        try {
            if (watch.started)
                watch.started(shared->stop);
            const std::unique_ptr<Connection> connection = Connection::ownFor(directory);
            connection->stopWhen([&stop = shared->stop] { return stop.load(); });
            Statement statement = connection->prepare(keysSql);
            values.bindTo(statement);
            int index = 0;
            for (; statement.step(QStringLiteral("Reading the result's keys")); ++index)
                if (index % every == 0)
                    keys.push_back(StoredRow::fromStatement(statement, statement.columnCount()));
            if (index != count || shared->stop.load()) // the file changed under the count, or no longer wanted
                keys.clear();
        } catch (const Error&) {
            keys.clear(); // stopped, or the engine failed: the moves meet any damage themselves
        }
        if (watch.finished)
            watch.finished(keys.size());
        shared->keys = std::move(keys);
        // Must follow the move of the keys: the release here pairs with the acquire in takeIfDone,
        // which then sees them complete. A failed pass is also done, with no keys.
        shared->done.store(true, std::memory_order_release);
    });
}

KeyPass::~KeyPass()
{
    // Set before the join, which would otherwise wait for the whole pass.
    shared_->stop.store(true);
    thread_.join();
}

// Never waits. Once it has returned true, another call would replace the caller's keys with none,
// so takeSample drops the pass straight away.
bool KeyPass::takeIfDone(std::vector<StoredRow>& keys)
{
    if (!shared_->done.load(std::memory_order_acquire))
        return false;
    keys = std::move(shared_->keys);
    shared_->keys.clear();
    return true;
}

} // namespace vantry
