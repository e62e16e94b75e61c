/*
 * Stores, for each keyword, the packed list of its articles in reading order, so that a search
 * need not join the keyword and article tables. writeKeywordPostings() numbers the articles by
 * articleOrder(), gathers those places under each keyword, and finishes with a stamp row that ties
 * the result to the state of both tables. When the article file does not match the given rows, it
 * writes nothing.
 */
#include "collection/KeywordPostingWriter.h"
#include "data/KeywordListTable.h"
#include "data/KeywordPostingTable.h"
#include "data/TableFileWriter.h"

#include <QHash>

#include <algorithm>
#include <tuple>

namespace vantry {

// Sorts by issue, then page, then id. The id settles ties, so the same rows give the same order,
// and hence the same digest, however they were passed in. Pointers are sorted to avoid moving
// whole rows.
std::vector<qint64> articleOrder(const QList<ArticleRow>& articles)
{
    std::vector<const ArticleRow*> order;
    order.reserve(size_t(articles.size()));
    for (const ArticleRow& a : articles)
        order.push_back(&a);
    std::sort(order.begin(), order.end(), [](const ArticleRow* a, const ArticleRow* b) {
        return std::tie(a->issue, a->page, a->id) < std::tie(b->issue, b->page, b->id);
    });
    std::vector<qint64> ids;
    ids.reserve(order.size());
    for (const ArticleRow* a : order)
        ids.push_back(a->id);
    return ids;
}

void writeKeywordPostings(TableFileWriter& file, const QList<KeywordRow>& keywords, const QList<ArticleRow>& articles,
                          const QString& articleFile, qint64 keywordFileVersion)
{
    const std::vector<qint64> order = articleOrder(articles);
    const auto article = tableFileState(articleFile);
    // The article file must already be written and carry the digest of this very order; otherwise
    // the places would point at the wrong articles. Places are stored in 32 bits, hence the size
    // limit.
    if (!article || !article->version || article->userVersion != articleOrderDigest(order) || order.size() > UINT32_MAX)
        return;
    QHash<qint64, quint32> placeOf;
    placeOf.reserve(qsizetype(order.size()));
    for (size_t place = 0; place < order.size(); ++place) {
        // A posting also holds the id in 32 bits. This test comes before the first CREATE TABLE,
        // so giving up leaves neither table behind.
        if (order[place] < 0 || order[place] > qint64(UINT32_MAX))
            return;
        placeOf.insert(order[place], quint32(place));
    }

    // Each keyword as it is bound, with the places of its articles; a keyword row
    // whose article is missing joins nothing, as in the statement.
    QHash<QString, std::vector<quint32>> placesOf;
    for (const KeywordRow& k : keywords) {
        const auto at = placeOf.constFind(k.articleId);
        if (at != placeOf.constEnd())
            placesOf[k.keyword].push_back(*at);
    }

    file.exec(QByteArray("CREATE TABLE ") + kKeywordPostingTable + " (\"Keyword\" TEXT, \"Articles\" BLOB)");
    file.exec(QByteArray("CREATE TABLE ") + kKeywordPostingStampTable
              + " (\"Keyword File Version\" INTEGER, \"Keyword Last Row\" INTEGER, \"Article File Version\" INTEGER,"
                " \"Article Order\" INTEGER, \"Articles\" INTEGER)");
    {
        // The block ends the life of this statement before the index is created.
        Statement insert = file.prepare((QByteArray("INSERT INTO ") + kKeywordPostingTable + " VALUES (?, ?)").constData());
        std::vector<Posting> postings;
        for (auto it = placesOf.begin(); it != placesOf.end(); ++it) {
            std::vector<quint32>& places = it.value();
            // Postings go in by ascending place, and an article that lists a keyword twice counts
            // once: 5, 2, 5 becomes 2, 5. Keywords that differ in case have separate rows, as the
            // hash compares them exactly.
            std::sort(places.begin(), places.end());
            places.erase(std::unique(places.begin(), places.end()), places.end());
            postings.clear();
            for (const quint32 place : places)
                postings.push_back({place, quint32(order[place])});
            insert.bind(1, it.key());
            const QByteArray packed = packPostings(postings);
            insert.bindBlob(2, packed);
            file.insert(insert);
        }
    }
    // The keywords alone, so that matching them reads neither the postings nor their pages.
    file.exec(QByteArray("CREATE INDEX ") + kKeywordPostingTable + "_KEYWORD ON " + kKeywordPostingTable + " (\"Keyword\")");
    // Written last, with both file versions, the row counts and the order's digest, so a reader
    // can compare them with the tables and notice postings that no longer fit.
    Statement stamp = file.prepare((QByteArray("INSERT INTO ") + kKeywordPostingStampTable + " VALUES (?, ?, ?, ?, ?)").constData());
    stamp.bind(1, keywordFileVersion);
    stamp.bind(2, qint64(keywords.size())); // the rows were numbered from 1 as they came
    stamp.bind(3, qint64(*article->version));
    stamp.bind(4, qint64(articleOrderDigest(order)));
    stamp.bind(5, qint64(order.size()));
    file.insert(stamp);
}

} // namespace vantry
