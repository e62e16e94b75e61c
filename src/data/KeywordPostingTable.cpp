#include "data/KeywordPostingTable.h"
#include "data/Connection.h"
#include "data/KeywordListTable.h"
#include "data/SideTableCache.h"
#include "data/SideTableStamp.h"
#include "data/Statement.h"
#include "data/TableFileCheck.h"
#include "platform/Error.h"

#include <QtEndian>


namespace vantry {
namespace {

// The stamp's number of articles, while it holds: the tool's for the keyword file as
// it stands (change counter, last row) and the article file (change counter, order
// digest); the cache's file is named for the collection as it stands already.
std::optional<qint64> heldArticles(Connection& connection, const QString& schema, bool tools, const QString& context)
{
    std::vector<StampField> fields{{QStringLiteral("Keyword File Version")}, {QStringLiteral("Keyword Last Row")},
                                   {QStringLiteral("Article File Version")}, {QStringLiteral("Article Order")},
                                   {QStringLiteral("Articles")}};
    if (tools) {
        const auto keywordVersion = tableFileVersion(connection.tableFile(QStringLiteral("KEYWORD")));
        const auto lastRow = lastKeywordRow(connection, schema, context);
        const auto article = articleFileStamp(connection);
        if (!keywordVersion || !lastRow || !article)
            return std::nullopt;
        fields[0].expected = qint64(*keywordVersion);
        fields[1].expected = *lastRow;
        fields[2].expected = article->version;
        fields[3].expected = article->order;
    }
    const auto stamp = heldStamp(connection, schema, kKeywordPostingStampTable, fields, context);
    if (!stamp)
        return std::nullopt;
    const qint64 articles = stamp->at(4).toLongLong();
    if (articles < 0 || articles > qint64(UINT32_MAX))
        return std::nullopt;
    return articles;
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
        std::optional<qint64> articles;
        try {
            // A view or a virtual table of that name is never read: the statement then reads the keyword rows.
            requireStoredTable(connection, schema, QLatin1String(kKeywordPostingTable), context);
            requireStoredTable(connection, schema, QLatin1String(kKeywordPostingStampTable), context);
            articles = heldArticles(connection, schema, true, context);
        } catch (const Error&) {
        }
        if (!articles) {
            // Else the postings in the user's cache, whose file is this collection's as it stands.
            schema = cachedSideTables(connection);
            if (schema.isEmpty())
                return std::nullopt;
            requireStoredTable(connection, schema, QLatin1String(kKeywordPostingTable), context);
            articles = heldArticles(connection, schema, false, context);
            if (!articles)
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

        std::vector<quint32> idAtPlace(size_t(*articles), 0);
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
