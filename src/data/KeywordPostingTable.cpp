#include "data/KeywordPostingTable.h"
#include "data/Connection.h"
#include "data/KeywordListTable.h"
#include "data/SideTableCache.h"
#include "data/Statement.h"
#include "data/TableFileCheck.h"
#include "platform/Error.h"

#include <QtEndian>

#include <array>

namespace vantry {
namespace {

constexpr int kStampFields = 5;

// One row of whole numbers: the keyword file's change counter and last row, the
// article file's change counter and order digest, and the number of articles.
std::optional<std::array<qint64, kStampFields>> readStamp(Connection& connection, const QString& schema,
                                                          const QString& context)
{
    Statement stamp = connection.tryPrepare(
        QStringLiteral("SELECT \"Keyword File Version\", \"Keyword Last Row\", \"Article File Version\","
                       " \"Article Order\", \"Articles\" FROM %1.\"%2\"")
            .arg(schema, QLatin1String(kKeywordPostingStampTable))
            .toUtf8());
    if (stamp.isNull() || !stamp.step(context))
        return std::nullopt;
    std::array<qint64, kStampFields> values{};
    for (int i = 0; i < kStampFields; ++i) {
        if (stamp.type(i) != Statement::Type::Integer)
            return std::nullopt;
        values[size_t(i)] = stamp.integer(i);
    }
    if (stamp.step(context))
        return std::nullopt; // more than one stamp: none can be trusted
    return values;
}

// Both files as the tool left them, with each other.
bool stampHolds(Connection& connection, const std::array<qint64, kStampFields>& stamp, const QString& keywordSchema,
                const QString& context)
{
    const auto keywordVersion = tableFileVersion(connection.tableFile(QStringLiteral("KEYWORD")));
    if (!keywordVersion || qint64(*keywordVersion) != stamp[0])
        return false;
    const auto lastRow = lastKeywordRow(connection, keywordSchema, context);
    if (!lastRow || *lastRow != stamp[1])
        return false;
    connection.attachTable(QStringLiteral("ARTICLE"));
    const QString articleFile = connection.tableFile(QStringLiteral("ARTICLE"));
    const auto article = tableFileState(articleFile);
    if (!article || !article->version || qint64(*article->version) != stamp[2])
        return false;
    const qint32 digest = article->userVersion;
    return digest != 0 && qint64(digest) == stamp[3] && stamp[4] >= 0 && stamp[4] <= qint64(UINT32_MAX);
}

// Marks each article of one keyword; false when the postings are not of the kind the tool writes.
bool addPostings(QByteArrayView packed, std::vector<quint32>& idAtPlace, std::vector<bool>& marked)
{
    if (packed.size() % 8 != 0)
        return false;
    const size_t places = idAtPlace.size();
    for (qsizetype at = 0; at < packed.size(); at += 8) {
        const quint32 place = qFromLittleEndian<quint32>(packed.data() + at);
        const quint32 id = qFromLittleEndian<quint32>(packed.data() + at + 4);
        if (place >= places || (marked[place] && idAtPlace[place] != id))
            return false;
        idAtPlace[place] = id;
        marked[place] = true;
    }
    return true;
}

} // namespace

qint32 articleOrderDigest(const std::vector<qint64>& idsInOrder)
{
    // FNV-1a over the ids' bytes: cheap, and any other order or set of ids gives another digest.
    quint64 hash = 14695981039346656037ULL;
    for (const qint64 id : idsInOrder) {
        for (int shift = 0; shift < 64; shift += 8) {
            hash ^= quint64(id >> shift) & 0xFF;
            hash *= 1099511628211ULL;
        }
    }
    const quint32 folded = quint32(hash ^ (hash >> 32)) & 0x7FFFFFFF;
    return qint32(folded == 0 ? 1 : folded);
}

QByteArray packPostings(const std::vector<Posting>& postings)
{
    QByteArray packed(qsizetype(postings.size()) * 8, Qt::Uninitialized);
    char* out = packed.data();
    for (const auto& [place, id] : postings) {
        qToLittleEndian<quint32>(place, out);
        qToLittleEndian<quint32>(id, out + 4);
        out += 8;
    }
    return packed;
}

std::optional<std::vector<qint64>> postedArticles(Connection& connection, const QString& pattern, const QString& escape)
{
    const QString context = QStringLiteral("Reading the keyword postings of table KEYWORD");
    try {
        QString schema = connection.schemaOf(QStringLiteral("KEYWORD"));
        std::optional<std::array<qint64, kStampFields>> stamp;
        try {
            // A view or a virtual table of that name is never read: the statement then reads the keyword rows.
            requireStoredTable(connection, schema, QLatin1String(kKeywordPostingTable), context);
            requireStoredTable(connection, schema, QLatin1String(kKeywordPostingStampTable), context);
            stamp = readStamp(connection, schema, context);
            if (stamp && !stampHolds(connection, *stamp, schema, context))
                stamp.reset();
        } catch (const Error&) {
        }
        if (!stamp) {
            // Else the postings in the user's cache, whose file is this collection's as it stands.
            schema = cachedSideTables(connection);
            if (schema.isEmpty())
                return std::nullopt;
            requireStoredTable(connection, schema, QLatin1String(kKeywordPostingTable), context);
            stamp = readStamp(connection, schema, context);
            if (!stamp || (*stamp)[4] < 0 || (*stamp)[4] > qint64(UINT32_MAX))
                return std::nullopt;
        }

        // The engine's own LIKE over the distinct keywords: the same matches as over every keyword row.
        // The keywords come from the tool's index on them when the engine takes it; the postings after.
        const QString table = QStringLiteral("%1.\"%2\"").arg(schema, QLatin1String(kKeywordPostingTable));
        QString sql = QStringLiteral("SELECT rowid FROM %1 WHERE \"Keyword\" LIKE ?1").arg(table);
        if (!escape.isEmpty())
            sql += QStringLiteral(" ESCAPE ?2");
        Statement match = connection.tryPrepare(sql.toUtf8());
        Statement postings = connection.tryPrepare(QStringLiteral("SELECT \"Articles\" FROM %1 WHERE rowid = ?1").arg(table).toUtf8());
        if (match.isNull() || postings.isNull())
            return std::nullopt;
        match.bind(1, pattern);
        if (!escape.isEmpty())
            match.bind(2, escape);

        std::vector<quint32> idAtPlace(size_t((*stamp)[4]), 0);
        std::vector<bool> marked(idAtPlace.size(), false);
        while (match.step(context)) {
            postings.reset();
            postings.bind(1, match.integer(0));
            if (!postings.step(context) || postings.type(0) != Statement::Type::Blob
                || !addPostings(postings.bytes(0), idAtPlace, marked))
                return std::nullopt;
        }
        std::vector<qint64> ids;
        for (size_t place = 0; place < marked.size(); ++place)
            if (marked[place])
                ids.push_back(idAtPlace[place]);
        return ids;
    } catch (const Error&) {
        // A damaged side table is no reason to fail: the statement itself may still read.
        return std::nullopt;
    }
}

} // namespace vantry
