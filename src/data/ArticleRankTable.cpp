#include "data/ArticleRankTable.h"
#include "data/ArticleStatement.h"
#include "data/Connection.h"
#include "data/FieldNames.h"
#include "data/KeywordListTable.h"
#include "data/KeywordPostingTable.h"
#include "data/SideTableCache.h"
#include "data/SideTableStamp.h"
#include "data/Statement.h"
#include "data/TableFileCheck.h"
#include "data/TableFileWriter.h"
#include "platform/Error.h"

#include <QFile>
#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <cstring>
#include <numeric>
#include <sqlite3.h>

namespace vantry {
namespace {

constexpr int StopCheckRows = 4096;

QString quotedName(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// The main window's statement of every article, with the id and `column`'s key fields first.
QString sourceStatement(RankedColumn column)
{
    QStringList fields{QStringLiteral("L.") + quotedName(field::ArticleId)};
    for (const QString& name : keyFields(column))
        fields.append(QStringLiteral("L.") + quotedName(name));
    // Every column read, as the main window reads them, in its order: by issue, page and
    // the row id, which is the table's INTEGER PRIMARY KEY where it has one.
    return QStringLiteral("SELECT %1, L.* FROM (\n%2\n) AS L")
        .arg(fields.join(QStringLiteral(", ")),
             QStringLiteral(R"(SELECT * FROM ARTICLE ORDER BY ARTICLE."Issue #", ARTICLE."Page Number", ARTICLE.rowid)"));
}

// Keys of every article back to back, so that a million titles cost their bytes
// and an offset each. Grown in place: the system moves a large block's pages
// rather than copying them, where a QByteArray would hold the old block and the new.
class Keys {
public:
    Keys() = default;
    Keys(const Keys&) = delete;
    Keys& operator=(const Keys&) = delete;
    ~Keys() { std::free(data_); }

    bool add(QByteArrayView key)
    {
        if (size_ + key.size() > capacity_) {
            const qsizetype capacity = std::max<qsizetype>(size_ + key.size(), std::max<qsizetype>(1 << 16, capacity_ * 2));
            if (capacity > std::numeric_limits<qint32>::max())
                return false;
            char* grown = static_cast<char*>(std::realloc(data_, size_t(capacity)));
            if (!grown)
                throw std::bad_alloc();
            data_ = grown;
            capacity_ = capacity;
        }
        if (!key.isEmpty()) // an empty first key meets no buffer yet
            std::memcpy(data_ + size_, key.data(), size_t(key.size()));
        size_ += key.size();
        starts_.push_back(quint32(size_));
        return true;
    }
    QByteArrayView at(size_t i) const { return QByteArrayView(data_ + starts_[i], starts_[i + 1] - starts_[i]); }
    size_t size() const { return starts_.size() - 1; }

private:
    char* data_ = nullptr;
    qsizetype size_ = 0, capacity_ = 0;
    std::vector<quint32> starts_{0};
};

std::vector<quint32> ranksOf(const Keys& keys)
{
    std::vector<quint32> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return keys.at(a) < keys.at(b); });
    std::vector<quint32> ranks(keys.size());
    quint32 rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && keys.at(order[i]) != keys.at(order[i - 1]))
            ++rank;
        ranks[order[i]] = rank;
    }
    return ranks;
}

template <typename T> QByteArray packed(const std::vector<T>& values)
{
    QByteArray out(qsizetype(values.size() * sizeof(T)), Qt::Uninitialized);
    char* at = out.data();
    for (const T v : values) {
        qToLittleEndian(v, at);
        at += sizeof(T);
    }
    return out;
}

template <typename T> std::optional<std::vector<T>> unpacked(QByteArrayView bytes, size_t count)
{
    if (size_t(bytes.size()) != count * sizeof(T))
        return std::nullopt;
    std::vector<T> values(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = qFromLittleEndian<T>(bytes.data() + i * sizeof(T));
    return values;
}

struct Stamp {
    qint64 articleFileVersion = 0, articleOrder = 0, authorNames = 0, articles = 0;
    QString collection;
};

// The one stamp row, when it holds: the collection it was written for (empty for
// the tool's own), and for the tool's the article file as it stands.
std::optional<Stamp> heldRankStamp(const StampPrepare& prepare, const QString& schema, const QString& collection,
                                   const std::optional<ArticleFileStamp>& file, const QString& context)
{
    std::vector<StampField> fields{{QStringLiteral("Article File Version")}, {QStringLiteral("Article Order")},
                                   {QStringLiteral("Author Names")}, {QStringLiteral("Articles")},
                                   {QStringLiteral("Collection"), collection, true}};
    if (file) {
        fields[0].expected = file->version;
        fields[1].expected = file->order;
    }
    const auto row = heldStamp(prepare, schema, kArticleRankStampTable, fields, context);
    if (!row)
        return std::nullopt;
    Stamp s{row->at(0).toLongLong(), row->at(1).toLongLong(), row->at(2).toLongLong(), row->at(3).toLongLong(),
            row->at(4).toString()};
    if (s.articles < 0 || s.articles > std::numeric_limits<int>::max())
        return std::nullopt;
    return s;
}

QByteArray rowSelect(const QString& schema)
{
    return QStringLiteral("SELECT \"Values\" FROM %1\"%2\" WHERE \"Column\" = ?")
        .arg(schema.isEmpty() ? QString() : schema + QLatin1Char('.'), QLatin1String(kArticleRankTable))
        .toUtf8();
}

// The ids and one column's ranks once the stamp is known to hold.
std::optional<StoredRanks> readRows(const std::function<Statement(const QByteArray&)>& prepare, const QString& schema,
                                    RankedColumn column, qint64 articles, const QString& context)
{
    StoredRanks out;
    for (const QString& name : {field::ArticleId, rankRowName(column)}) {
        Statement row = prepare(rowSelect(schema));
        if (row.isNull())
            return std::nullopt;
        row.bind(1, name);
        if (!row.step(context) || row.type(0) != Statement::Type::Blob)
            return std::nullopt;
        if (name == field::ArticleId) {
            auto ids = unpacked<qint64>(row.bytes(0), size_t(articles));
            if (!ids)
                return std::nullopt;
            out.ids = std::move(*ids);
        } else {
            auto ranks = unpacked<quint32>(row.bytes(0), size_t(articles));
            if (!ranks)
                return std::nullopt;
            out.ranks = std::move(*ranks);
        }
    }
    // A rank beyond the articles is no dense rank: damaged.
    for (const quint32 r : out.ranks)
        if (r >= quint32(articles))
            return std::nullopt;
    return out;
}

} // namespace

QString rankRowName(RankedColumn column)
{
    switch (column) {
    case RankedColumn::Page: return field::PageNumber;
    case RankedColumn::Type: return field::ArticleType;
    case RankedColumn::Title: return field::Title;
    case RankedColumn::Authors: return QStringLiteral("Authors");
    case RankedColumn::Issue: break;
    }
    return field::Issue;
}

qint64 authorNamesDigest(const AuthorList& authors)
{
    quint64 hash = 14695981039346656037ULL;
    const auto add = [&](const char* bytes, qsizetype n) {
        for (qsizetype i = 0; i < n; ++i) {
            hash ^= static_cast<unsigned char>(bytes[i]);
            hash *= 1099511628211ULL;
        }
    };
    for (qsizetype i = 0; i < authors.size(); ++i) {
        const qint64 id = authors.idAt(i);
        add(reinterpret_cast<const char*>(&id), sizeof id);
        const QByteArray name = authors.nameAt(i).toUtf8();
        add(name.constData(), name.size());
        add("", 1); // the end of a name
    }
    return qint64(hash & 0x7FFFFFFFFFFFFFFFULL);
}

bool writeArticleRanks(TableFileWriter& target, const std::function<Statement(const QString&)>& prepare,
                       const AuthorList& authors, const ArticleRankStamp& stamp, const std::function<bool()>& stopped,
                       qint64 expectedOrder)
{
    std::vector<qint64> ids;
    std::vector<std::pair<RankedColumn, std::vector<quint32>>> ranks;
    // Each article's issue and type, for a query of a type and issue to find its articles.
    std::vector<qint64> issues;
    bool wholeIssues = true;
    std::vector<quint16> typeOf;
    QList<QByteArray> types;
    QHash<QByteArray, quint16> typeCode;
    bool textTypes = true;
    for (const RankedColumn column : RankedColumns) {
        Statement rows = prepare(sourceStatement(column));
        Keys keys;
        QByteArray key;
        size_t row = 0;
        const bool first = ids.empty() && ranks.empty();
        for (;; ++row) {
            if (row % StopCheckRows == 0 && stopped && stopped())
                return false;
            if (!rows.step(QStringLiteral("Ranking the articles")))
                break;
            const qint64 id = rows.integer(0);
            if (first)
                ids.push_back(id);
            else if (row >= ids.size() || ids[row] != id)
                return false; // another order than the first pass's: nothing to stand on
            if (column == RankedColumn::Issue) {
                wholeIssues = wholeIssues && rows.type(1) == Statement::Type::Integer;
                issues.push_back(rows.integer(1));
            } else if (column == RankedColumn::Type && textTypes) {
                const QByteArrayView type = rows.bytes(1);
                textTypes = rows.type(1) == Statement::Type::Text && !type.contains('\0');
                const QByteArray text = type.toByteArray();
                auto at = typeCode.constFind(text);
                if (at == typeCode.constEnd()) {
                    textTypes = textTypes && types.size() < 0xFFFF;
                    at = typeCode.insert(text, quint16(types.size()));
                    types.append(text);
                }
                typeOf.push_back(*at);
            }
            key.resize(0); // its room kept for the next
            appendColumnKey(key, rows, 1, column, authors);
            if (!keys.add(key))
                return false;
        }
        if (row != ids.size())
            return false;
        if (first && expectedOrder != 0 && articleOrderDigest(ids) != expectedOrder)
            return false;
        ranks.emplace_back(column, ranksOf(keys));
    }
    const QByteArray table(kArticleRankTable), stampTable(kArticleRankStampTable);
    target.exec("DROP TABLE IF EXISTS " + table);
    target.exec("DROP TABLE IF EXISTS " + stampTable);
    target.exec("CREATE TABLE " + table + " (\"Column\" TEXT, \"Values\" BLOB)");
    target.exec("CREATE TABLE " + stampTable
                + " (\"Article File Version\" INTEGER, \"Article Order\" INTEGER, \"Author Names\" INTEGER,"
                  " \"Articles\" INTEGER, \"Collection\" TEXT)");
    {
        Statement insert = target.prepare(("INSERT INTO " + table + " VALUES (?, ?)").constData());
        insert.bind(1, field::ArticleId);
        insert.bindBlob(2, packed(ids));
        target.insert(insert);
        for (const auto& [column, values] : ranks) {
            insert.bind(1, rankRowName(column));
            insert.bindBlob(2, packed(values));
            target.insert(insert);
        }
        if (wholeIssues) {
            insert.bind(1, QStringLiteral("Issue Of"));
            insert.bindBlob(2, packed(issues));
            target.insert(insert);
        }
        if (textTypes) {
            insert.bind(1, QStringLiteral("Types"));
            insert.bindBlob(2, types.join('\0'));
            target.insert(insert);
            insert.bind(1, QStringLiteral("Type Of"));
            insert.bindBlob(2, packed(typeOf));
            target.insert(insert);
        }
    }
    Statement row = target.prepare(("INSERT INTO " + stampTable + " VALUES (?, ?, ?, ?, ?)").constData());
    row.bind(1, stamp.articleFileVersion);
    row.bind(2, stamp.articleOrder);
    row.bind(3, authorNamesDigest(authors));
    row.bind(4, qint64(ids.size()));
    row.bind(5, stamp.collection);
    target.insert(row);
    return true;
}

namespace {

const QString ToolContext = QStringLiteral("Reading the sort ranks of table ARTICLE");

// The schema of the ranks the tool stored and their stamp, while it holds for the article file as it stands.
std::optional<std::pair<QString, Stamp>> toolsRanks(Connection& connection)
{
    const QString schema = connection.schemaOf(QStringLiteral("ARTICLE"));
    // A view or a virtual table of that name is never read.
    requireStoredTable(connection, schema, QLatin1String(kArticleRankTable), ToolContext);
    requireStoredTable(connection, schema, QLatin1String(kArticleRankStampTable), ToolContext);
    const auto file = articleFileStamp(connection);
    if (!file)
        return std::nullopt;
    const std::optional<Stamp> stamp = heldRankStamp([&connection](const QByteArray& sql) { return connection.tryPrepare(sql); },
                                                     schema, QString(), file, ToolContext);
    if (stamp)
        return std::pair<QString, Stamp>(schema, *stamp);
    return std::nullopt;
}

std::optional<QByteArray> toolsRow(Connection& connection, const QString& schema, const QString& name)
{
    Statement row = connection.tryPrepare(rowSelect(schema));
    if (row.isNull())
        return std::nullopt;
    row.bind(1, name);
    if (!row.step(ToolContext) || row.type(0) != Statement::Type::Blob)
        return std::nullopt;
    return row.bytes(0).toByteArray();
}

} // namespace

std::optional<std::vector<quint32>> storedPlacesOf(Connection& connection, const std::optional<QString>& type,
                                                   const std::optional<qint64>& issue)
{
    try {
        // The list and any query of a type and issue are ordered by issue, page and the
        // table's key, so a query gives its articles in the whole list's order by construction.
        if (articleTableFactsOf(connection).integerKey.isEmpty())
            return std::nullopt;
        std::function<std::optional<QByteArray>(const QString&)> storedRow;
        size_t articles = 0;
        QString cacheFile, identity;
        std::optional<std::pair<QString, Stamp>> ranks;
        try {
            ranks = toolsRanks(connection);
        } catch (const Error&) {
            // None stored beside the articles: the cache's, if any.
        }
        if (ranks) {
            // The tool's order is issue, page and id, the table's key.
            articles = size_t(ranks->second.articles);
            storedRow = [&connection, schema = ranks->first](const QString& name) { return toolsRow(connection, schema, name); };
        } else {
            // In the cache, the order the whole list's statement gave when the ranks were written.
            identity = collectionIdentity(connection.directory());
            cacheFile = sideTableCacheFile(identity);
            const auto ids = identity.isEmpty() ? std::nullopt : cachedRow(cacheFile, identity, field::ArticleId);
            if (!ids)
                return std::nullopt;
            articles = size_t(ids->size()) / sizeof(qint64);
            storedRow = [&](const QString& name) { return cachedRow(cacheFile, identity, name); };
        }
        std::vector<bool> chosen(articles, true);
        if (issue) {
            const auto bytes = storedRow(QStringLiteral("Issue Of"));
            const auto issues = bytes ? unpacked<qint64>(*bytes, articles) : std::nullopt;
            if (!issues)
                return std::nullopt;
            for (size_t i = 0; i < articles; ++i)
                chosen[i] = chosen[i] && (*issues)[i] == *issue;
        }
        if (type) {
            const auto names = storedRow(QStringLiteral("Types"));
            const auto codes = storedRow(QStringLiteral("Type Of"));
            const auto typeOf = codes ? unpacked<quint16>(*codes, articles) : std::nullopt;
            if (!names || !typeOf)
                return std::nullopt;
            const qsizetype wanted = names->split('\0').indexOf(type->toUtf8());
            for (size_t i = 0; i < articles; ++i)
                chosen[i] = chosen[i] && wanted >= 0 && (*typeOf)[i] == quint16(wanted);
        }
        std::vector<quint32> places;
        for (size_t i = 0; i < articles; ++i)
            if (chosen[i])
                places.push_back(quint32(i));
        return places;
    } catch (const Error&) {
        return std::nullopt;
    }
}

std::optional<StoredRanks> readStoredRanks(Connection& connection, RankedColumn column, const AuthorList& authors)
{
    try {
        if (const auto ranks = toolsRanks(connection); ranks && ranks->second.authorNames == authorNamesDigest(authors)) {
            auto stored = readRows([&](const QByteArray& sql) { return connection.tryPrepare(sql); }, ranks->first, column,
                                   ranks->second.articles, ToolContext);
            if (stored)
                stored->byTheTool = true;
            return stored;
        }
    } catch (const Error&) {
        // Damaged or missing ranks are no reason to fail: the cache, or the articles themselves, may still sort.
    }
    const QString identity = collectionIdentity(connection.directory());
    if (identity.isEmpty())
        return std::nullopt;
    return readCachedRanks(sideTableCacheFile(identity), identity, column, authors);
}

std::optional<QByteArray> cachedRow(const QString& cacheFile, const QString& collection, const QString& name)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(cacheFile).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return std::nullopt;
    }
    std::optional<QByteArray> out;
    const auto prepare = [db](const QByteArray& sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return Statement();
        }
        return Statement(stmt);
    };
    try {
        const std::optional<Stamp> stamp = heldRankStamp(prepare, {}, collection, std::nullopt, ToolContext);
        Statement row = prepare(rowSelect({}));
        if (stamp && !row.isNull()) {
            row.bind(1, name);
            if (row.step(ToolContext) && row.type(0) == Statement::Type::Blob)
                out = row.bytes(0).toByteArray();
        }
    } catch (const Error&) {
        out.reset();
    }
    sqlite3_close_v2(db);
    return out;
}

std::optional<StoredRanks> readCachedRanks(const QString& cacheFile, const QString& collection, RankedColumn column,
                                           const AuthorList& authors)
{
    const QString context = QStringLiteral("Reading the sort ranks of the cache");
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(cacheFile);
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return std::nullopt;
    }
    const auto prepare = [db](const QByteArray& sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return Statement();
        }
        return Statement(stmt);
    };
    std::optional<StoredRanks> out;
    try {
        // A file of another collection, or of this one as it was, is foreign here.
        const std::optional<Stamp> stamp = heldRankStamp(prepare, {}, collection, std::nullopt, context);
        if (stamp && stamp->authorNames == authorNamesDigest(authors))
            out = readRows(prepare, {}, column, stamp->articles, context);
    } catch (const Error&) {
        out.reset(); // a damaged file is written again
    }
    sqlite3_close_v2(db);
    return out;
}

std::vector<int> orderByRanks(const std::vector<quint32>& ranksOfRows, bool descending)
{
    quint32 top = 0;
    for (const quint32 r : ranksOfRows)
        top = std::max(top, r);
    std::vector<int> starts(size_t(top) + 2, 0);
    for (const quint32 r : ranksOfRows)
        ++starts[size_t(descending ? top - r : r) + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<int> order(ranksOfRows.size());
    for (size_t row = 0; row < ranksOfRows.size(); ++row) {
        const quint32 r = ranksOfRows[row];
        order[size_t(starts[size_t(descending ? top - r : r)]++)] = int(row);
    }
    return order;
}

} // namespace vantry
