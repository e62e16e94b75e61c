#include "data/ResultSetSeek.h"
#include "data/Connection.h"
#include "data/ResultSet.h"
#include "data/SqlTokens.h"
#include "platform/Error.h"

#include <deque>
#include <mutex>
#include <optional>

namespace vantry {
namespace {

using sql::Token;
using sql::TokenKind;

// The parts of `SELECT * FROM table [WHERE ...] [ORDER BY column, ...]`, or nothing
// when the statement has any other shape (a join, a compound, a grouping, a limit,
// DISTINCT, a descending or collated term, an expression in the order, ...).
struct Shape {
    QString table;
    QString body;           // up to the ORDER BY
    QStringList orderNames; // the columns ordered by, unquoted
};

bool isWord(QStringView sql, const Token& t, const char* word)
{
    return t.kind == TokenKind::Word && sql::tokenText(sql, t).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isSymbol(QStringView sql, const Token& t, char symbol)
{
    return t.kind == TokenKind::Symbol && sql::tokenText(sql, t) == QLatin1Char(symbol);
}

// A plain or double-quoted name; a word starting with a digit is a column number.
std::optional<QString> nameOf(QStringView sql, const Token& t)
{
    if (t.kind == TokenKind::DoubleQuoted && t.terminated)
        return sql::unquoted(sql, t);
    if (t.kind == TokenKind::Word && !sql::tokenText(sql, t).front().isDigit())
        return sql::tokenText(sql, t).toString();
    return std::nullopt;
}

std::optional<Shape> shapeOf(const QString& sql)
{
    // The significant tokens outside brackets; a bracket's contents cannot change how often a row comes.
    QList<Token> top;
    int depth = 0;
    for (const Token& t : sql::tokenize(sql)) {
        if (t.kind == TokenKind::Space || t.kind == TokenKind::LineComment || t.kind == TokenKind::BlockComment)
            continue;
        if (isSymbol(sql, t, ')'))
            --depth;
        if (depth == 0)
            top.append(t);
        if (isSymbol(sql, t, '('))
            ++depth;
    }
    qsizetype i = 0;
    auto at = [&](qsizetype k) -> const Token* { return k < top.size() ? &top[k] : nullptr; };
    if (!at(i) || !isWord(sql, *at(i), "SELECT"))
        return std::nullopt;
    if (at(++i) && isWord(sql, *at(i), "ALL"))
        ++i;
    if (!at(i) || !isSymbol(sql, *at(i), '*') || !at(i + 1) || !isWord(sql, *at(i + 1), "FROM") || !at(i + 2))
        return std::nullopt;
    Shape shape;
    const std::optional<QString> table = nameOf(sql, *at(i + 2));
    if (!table)
        return std::nullopt;
    shape.table = *table;
    i += 3;
    qsizetype orderAt = -1;
    if (at(i) && isWord(sql, *at(i), "WHERE")) {
        for (++i; at(i); ++i) {
            if (isWord(sql, *at(i), "ORDER"))
                break;
            for (const char* word : {"UNION", "INTERSECT", "EXCEPT", "GROUP", "HAVING", "WINDOW", "LIMIT", "FROM", "SELECT"})
                if (isWord(sql, *at(i), word))
                    return std::nullopt;
        }
    }
    if (at(i)) {
        if (!isWord(sql, *at(i), "ORDER") || !at(i + 1) || !isWord(sql, *at(i + 1), "BY"))
            return std::nullopt;
        orderAt = at(i)->start;
        i += 2;
        for (;;) {
            std::optional<QString> name = at(i) ? nameOf(sql, *at(i)) : std::nullopt;
            if (!name)
                return std::nullopt;
            if (at(i + 1) && isSymbol(sql, *at(i + 1), '.')) {
                if (name->compare(shape.table, Qt::CaseInsensitive) != 0 || !at(i + 2))
                    return std::nullopt;
                i += 2;
                name = nameOf(sql, *at(i));
                if (!name)
                    return std::nullopt;
            }
            shape.orderNames.append(*name);
            if (at(i + 1) && isWord(sql, *at(i + 1), "ASC"))
                ++i;
            if (!at(i + 1))
                break;
            if (!isSymbol(sql, *at(i + 1), ','))
                return std::nullopt;
            i += 2; // past the comma to the next name
        }
    }
    shape.body = orderAt >= 0 ? sql.left(orderAt) : sql;
    return shape;
}

// The table's INTEGER PRIMARY KEY: unique and never NULL.
std::optional<QString> integerKeyOf(Connection& connection, const QString& table)
{
    Statement info = connection.tryPrepare("SELECT name, type FROM pragma_table_info(?1, ?2) WHERE pk > 0");
    if (info.isNull())
        return std::nullopt;
    info.bind(1, table);
    info.bind(2, connection.schemaOf(table));
    QStringList names;
    bool integer = false;
    while (info.step(QStringLiteral("Reading the table's key"))) {
        names.append(info.text(0));
        integer = info.text(1).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
    }
    if (names.size() != 1 || !integer)
        return std::nullopt;
    return names.front();
}

// The engine's program for a statement, an instruction a line. A Noop does nothing
// whatever its operands, so they are left out: an ORDER BY the chosen index already
// gives leaves its sorter behind as one.
std::optional<QList<QByteArray>> programOf(Connection& connection, const QString& sql)
{
    Statement explain = connection.tryPrepare("EXPLAIN " + sql.toUtf8());
    if (explain.isNull())
        return std::nullopt;
    QList<QByteArray> program;
    while (explain.step(QStringLiteral("Reading the statement's program"))) {
        QByteArray line = explain.bytes(1).toByteArray();
        if (line != "Noop")
            for (int c = 2; c <= 6; ++c)
                line += '\x1f' + explain.bytes(c).toByteArray();
        program.append(line);
    }
    return program;
}

bool sortsAll(Connection& connection, const QString& sql)
{
    Statement plan = connection.tryPrepare("EXPLAIN QUERY PLAN " + sql.toUtf8());
    if (plan.isNull())
        return true;
    while (plan.step({}))
        if (plan.bytes(3).contains("USE TEMP B-TREE"))
            return true;
    return false;
}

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

std::unique_ptr<KeyedSeek> KeyedSeek::forStatement(Connection& connection, const QString& sql, const QStringList& columns)
{
    try {
        // Without an ORDER BY of its own the program has no sorter to leave behind, and
        // one with the key added would differ by more than a Noop.
        const std::optional<Shape> shape = shapeOf(sql);
        if (!shape || shape->orderNames.isEmpty())
            return nullptr;
        const std::optional<QString> key = integerKeyOf(connection, shape->table);
        if (!key)
            return nullptr;
        auto seek = std::unique_ptr<KeyedSeek>(new KeyedSeek);
        seek->body_ = shape->body;
        bool keyOrdered = false;
        for (const QString& name : shape->orderNames) {
            const int column = columnNamed(columns, name);
            if (column < 0)
                return nullptr;
            seek->keyColumns_.push_back(column);
            seek->keyNames_.append(quotedName(columns[column]));
            if (name.compare(*key, Qt::CaseInsensitive) == 0) {
                keyOrdered = true; // the order is total here; later terms never decide
                break;
            }
        }
        QString total = sql;
        if (!keyOrdered) {
            const int column = columnNamed(columns, *key);
            if (column < 0)
                return nullptr;
            seek->keyColumns_.push_back(column);
            seek->keyNames_.append(quotedName(columns[column]));
            // On a line of its own: the statement may end in a line comment.
            total += QStringLiteral("\n, ") + seek->keyNames_.back();
        }
        // The same program gives the same rows in the same order; with the key last, that order is total.
        const std::optional<QList<QByteArray>> plain = programOf(connection, sql);
        if (!plain || (total != sql && programOf(connection, total) != plain))
            return nullptr;
        // A seek that sorted would read the whole result for each block.
        for (const QString& statement : {seek->statement({}, true, 0, 1), seek->statement(seek->afterCondition(), false, 0, 1),
                                         seek->statement(seek->beforeCondition(), true, 0, 1), seek->keysStatement()})
            if (sortsAll(connection, statement))
                return nullptr;
        return seek;
    } catch (const Error&) {
        return nullptr; // cannot tell: read by position, which is always right
    }
}

std::shared_ptr<const KeyedSeek> KeyedSeek::keptFor(const std::shared_ptr<Connection>& connection, const QString& sql,
                                                    const QStringList& columns)
{
    struct Kept {
        std::weak_ptr<Connection> connection; // a connection gone never matches a new one at its address
        QString sql;
        std::shared_ptr<const KeyedSeek> seek;
    };
    static std::mutex guard;
    static std::deque<Kept> kept;
    {
        const std::lock_guard<std::mutex> lock(guard);
        for (const Kept& k : kept)
            if (k.connection.lock() == connection && k.sql == sql)
                return k.seek;
    }
    std::shared_ptr<const KeyedSeek> seek = forStatement(*connection, sql, columns);
    const std::lock_guard<std::mutex> lock(guard);
    kept.push_front({connection, sql, seek});
    if (kept.size() > 8)
        kept.pop_back();
    return seek;
}

QString KeyedSeek::statement(const QString& condition, bool reversed, int skip, int limit) const
{
    QStringList order;
    for (const QString& name : keyNames_)
        order.append(reversed ? name + QStringLiteral(" DESC") : name);
    QString sql = QStringLiteral("SELECT * FROM (%1\n)").arg(body_);
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    return sql + QStringLiteral(" ORDER BY %1 LIMIT %2 OFFSET %3").arg(order.join(QStringLiteral(", ")), QString::number(limit),
                                                                    QString::number(skip));
}

StoredRow KeyedSeek::keyOf(const StoredRow& row) const { return row.picked(keyColumns_); }

QString KeyedSeek::keysStatement() const
{
    return QStringLiteral("SELECT %1 FROM (%2\n) ORDER BY %1").arg(keyNames_.join(QStringLiteral(", ")), body_);
}

Statement KeyedSeek::bound(Connection& connection, const QString& sql, const StoredRow& key) const
{
    Statement seek = connection.prepare(sql);
    for (int k = 0; k < int(keyColumns_.size()); ++k) {
        switch (key.type(k)) {
        case Statement::Type::Integer: seek.bind(k + 1, key.integer(k)); break;
        case Statement::Type::Text: seek.bindUtf8(k + 1, key.bytes(k)); break;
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
    const int n = int(keyNames_.size());
    QString condition = QStringLiteral("%1 > ?%2").arg(keyNames_[n - 1], QString::number(n));
    for (int k = n - 1; k-- > 0;)
        condition = QStringLiteral("%1 > ?%2 OR (%1 = ?%2 AND (%3))").arg(keyNames_[k], QString::number(k + 1), condition);
    return QStringLiteral("%1 >= ?1 AND (%2)").arg(keyNames_[0], condition);
}

QString KeyedSeek::beforeCondition() const
{
    const int n = int(keyNames_.size());
    QString condition = QStringLiteral("%1 < ?%2 OR %1 IS NULL").arg(keyNames_[n - 1], QString::number(n));
    for (int k = n - 1; k-- > 0;)
        condition = QStringLiteral("%1 < ?%2 OR %1 IS NULL OR (%1 = ?%2 AND (%3))")
                        .arg(keyNames_[k], QString::number(k + 1), condition);
    return QStringLiteral("%1 <= ?1 AND (%2)").arg(keyNames_[0], condition);
}

Statement KeyedSeek::after(Connection& connection, const StoredRow& row, int skip, int limit) const
{
    return bound(connection, statement(afterCondition(), false, skip, limit), row);
}

Statement KeyedSeek::before(Connection& connection, const StoredRow& row, int skip, int limit) const
{
    return bound(connection, statement(beforeCondition(), true, skip, limit), row);
}

Statement KeyedSeek::fromEnd(Connection& connection, int skip, int limit) const
{
    return connection.prepare(statement({}, true, skip, limit));
}

namespace {
std::mutex watchGuard;
KeyPass::Watch passWatch;
} // namespace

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
KeyPass::KeyPass(const QString& directory, const QString& keysSql, int count, int every)
    : shared_(std::make_shared<Shared>())
{
    Watch watch;
    {
        const std::lock_guard<std::mutex> lock(watchGuard);
        watch = passWatch;
    }
    thread_ = std::thread([shared = shared_, directory, keysSql, count, every, watch = std::move(watch)] {
        std::vector<StoredRow> keys;
        try {
            if (watch.started)
                watch.started(shared->stop);
            const std::unique_ptr<Connection> connection = Connection::ownFor(directory);
            connection->stopWhen([&stop = shared->stop] { return stop.load(); });
            Statement statement = connection->prepare(keysSql);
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
        shared->done.store(true, std::memory_order_release);
    });
}

KeyPass::~KeyPass()
{
    shared_->stop.store(true);
    thread_.join();
}

bool KeyPass::takeIfDone(std::vector<StoredRow>& keys)
{
    if (!shared_->done.load(std::memory_order_acquire))
        return false;
    keys = std::move(shared_->keys);
    shared_->keys.clear();
    return true;
}

} // namespace vantry
