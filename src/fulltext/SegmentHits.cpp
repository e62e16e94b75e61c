/*
 * Finds the rows that hold every search term, with each term's instances, by reading the text
 * index's one segment directly. SegmentIndex::open checks the index's records and keeps the
 * segment's page range and the table's totals; sourceOn gives access to the pages through a
 * connection, and segmentTerms turns the terms into index keys. gatherSegmentHits builds one
 * ascending row list per term from these and intersects the lists. Data out of shape raises
 * SegmentUnreadable, which open turns into null and gatherSegmentHits lets through to its caller.
 */
#include "fulltext/SegmentHits.h"
#include "data/BlobReader.h"
#include "data/Connection.h"
#include "fulltext/PhraseTerms.h"
#include "fulltext/SegmentPages.h"
#include "fulltext/TextHits.h"
#include "fulltext/TextIndex.h"
#include "fulltext/TextTerms.h"
#include "fulltext/TextTokenizer.h"
#include "platform/Error.h"

#include <QHash>

#include <algorithm>

namespace vantry {
namespace {

const QString Context = QStringLiteral("Text index");
// The record format this reading knows, as the index's config table names it.
constexpr qint64 KnownVersion = 4;
// Ids of two single records in the data table. They cannot meet a page's id, since open takes no
// segment below 1 and page ids therefore start above 1 << 37.
constexpr qint64 StructureRecord = 10;
constexpr qint64 AveragesRecord = 1;
// The index byte of the index of whole terms.
constexpr char WholeTerms = '0';
// A prefix of more terms than this is searched by the engine: each term is
// looked up again in every stretch.
constexpr int MostPrefixTerms = 256;
// Rows between two looks at the stop.
constexpr int RowsBetweenStops = 1024;

// The segment stands above the low 37 bits and the page within them: segment 1, page 2 is record
// 137438953474. open keeps pages below 1 << 31, so a page number never reaches the segment's bits.
qint64 pageRecordId(qint64 segment, qint64 page) { return (segment << 37) + page; }

// The segment's pages through one connection's statements; the pages on
// which a term may begin are looked up once per key.
class ConnectionSource : public SegmentSource {
public:
    ConnectionSource(Connection& connection, qint64 segment, qint64 firstPage, qint64 lastPage)
        : segment_(segment), firstPage_(firstPage), lastPage_(lastPage)
    {
        const QString schema = connection.schemaOf(kTextTable);
        pages_ = connection.blobReader(schema, QStringLiteral("TEXT_data"), QStringLiteral("block"));
        before_ = connection.prepare(QStringLiteral(
            "SELECT pgno FROM %1.TEXT_idx WHERE segid = ?1 AND term <= ?2 ORDER BY segid DESC, term DESC LIMIT 1")
                                         .arg(schema));
        after_ = connection.prepare(
            QStringLiteral("SELECT pgno FROM %1.TEXT_idx WHERE segid = ?1 AND term > ?2 ORDER BY segid, term LIMIT 1")
                .arg(schema));
    }

    bool page(qint64 number, QByteArray& record) override { return pages_->read(pageRecordId(segment_, number), record); }

    // The first page comes from the last index entry not above the key, or is the segment's first
    // page when the key sorts before every entry. The second comes from the first entry above the
    // key, or is 0 when there is none.
    std::pair<qint64, qint64> termPages(const QByteArray& key) override
    {
        const auto known = termPages_.constFind(key);
        if (known != termPages_.constEnd())
            return *known;
        const std::pair<qint64, qint64> pages{lookUp(before_, key, firstPage_), lookUp(after_, key, 0)};
        termPages_.insert(key, pages);
        return pages;
    }

private:
    qint64 lookUp(Statement& statement, const QByteArray& key, qint64 none)
    {
        // The statement is kept from key to key, so it must be reset before it takes new values.
        statement.reset();
        statement.bind(1, segment_);
        statement.bindBlob(2, key);
        if (!statement.step(Context))
            return none;
        if (statement.type(0) != Statement::Type::Integer)
            throw SegmentUnreadable{};
        // A stored 13 means page 6 with the low bit set.
        const qint64 page = statement.integer(0) >> 1; // the low bit tells of a doclist index
        // A page outside the range open found would lead the reading into records of something
        // else, so it counts as unreadable. The value for a missing entry has already been
        // returned unchecked, which is what lets 0 through.
        if (page < firstPage_ || page > lastPage_)
            throw SegmentUnreadable{};
        return page;
    }

    qint64 segment_;
    qint64 firstPage_;
    qint64 lastPage_;
    std::unique_ptr<BlobReader> pages_;
    Statement before_;
    Statement after_;
    QHash<QByteArray, std::pair<qint64, qint64>> termPages_;
};

// Reads one whole record by id. A missing row and a value that is no blob both raise
// SegmentUnreadable, so callers need not tell an absent record from an empty one.
QByteArray record(Connection& connection, const QString& schema, qint64 id)
{
    Statement read = connection.prepare(QStringLiteral("SELECT block FROM %1.TEXT_data WHERE id = ?1").arg(schema));
    read.bind(1, id);
    if (!read.step(Context) || read.type(0) != Statement::Type::Blob)
        throw SegmentUnreadable{};
    return read.bytes(0).toByteArray();
}

// For example, the token cat has the key 0cat.
QByteArray keyOf(const QString& token) { return WholeTerms + token.toUtf8(); }

// One term's instances in one row. The finished list of a term ascends by id and holds no id
// twice; gatherSegmentHits relies on both.
struct Row {
    qint64 id;
    int hits;
};

// Asks at counts 0, 1024, 2048 and so on, so a stop already requested is seen at the first row.
// Stopping raises an Error, so no partial result is returned.
void checkStop(const std::function<bool()>& stop, size_t rows)
{
    if ((rows % RowsBetweenStops) == 0 && stop && stop())
        throw Error(kind::Database, Context + QStringLiteral(": the search was stopped"));
}

// A term's rows in the stretch, with the instances of its position lists.
void wordRows(DoclistCursor& cursor, const QByteArray& key, qint64 first, qint64 last, qint64 columns, std::vector<Row>& rows,
              const std::function<bool()>& stop)
{
    if (!cursor.seek(key, first))
        return;
    do {
        // Row ids ascend within a term, so the first one past the stretch ends the reading.
        if (cursor.rowid() > last)
            return;
        // For a prefix `rows` goes on growing from key to key, so the stop is looked at by the
        // rows of all its terms together.
        checkStop(stop, rows.size());
        rows.push_back({cursor.rowid(), listInstances(cursor.list(), cursor.listSize(), columns)});
    } while (cursor.next());
}

// Rows holding any of the keys, each with the sum of their instances.
std::vector<Row> anyOfRows(DoclistCursor& cursor, const SegmentTerm& term, qint64 first, qint64 last, qint64 columns,
                           const std::function<bool()>& stop)
{
    std::vector<Row> all;
    for (const QByteArray& key : term.keys)
        wordRows(cursor, key, first, last, columns, all, stop);
    // Each key's rows ascend, but the keys were appended one after another. Sorting brings equal
    // ids side by side for the summing below: (3, 2), (7, 1) and (3, 1) become (3, 3), (7, 1).
    std::sort(all.begin(), all.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
    std::vector<Row> rows;
    for (const Row& row : all) {
        if (!rows.empty() && rows.back().id == row.id)
            rows.back().hits += row.hits;
        else
            rows.push_back(row);
    }
    return rows;
}

// A phrase's instances in the row its tokens' cursors stand on, with room
// kept from row to row. In one column, each later token's offsets mark the
// starts they would continue in a bitmap, and the first token's offsets are
// looked up in it; over several columns, positions are walked side by side.
class PhraseRowScratch {
public:
    explicit PhraseRowScratch(qint64 columns) : columns_(columns) {}

    int instances(const std::vector<DoclistCursor>& cursors, const SegmentTerm& term)
    {
        offsets_.resize(cursors.size());
        bool oneColumn = true;
        qint64 column = -1;
        // The bitmap holds offsets without their column, so it serves only when every token stands
        // in one and the same column. The loop ends at the first token that breaks this;
        // byPositions then reads the lists afresh and needs nothing of `offsets_`.
        for (size_t t = 0; oneColumn && t < cursors.size(); ++t) {
            qint64 c = 0;
            oneColumn = listOffsets(cursors[t].list(), cursors[t].listSize(), c, offsets_[t], columns_);
            oneColumn = oneColumn && (column < 0 || c == column);
            column = c;
        }
        return oneColumn ? byBitmap(term) : byPositions(cursors, term);
    }

private:
    int byBitmap(const SegmentTerm& term)
    {
        // The offsets ascend, so the last of each list is its highest. The first token is left
        // out: a start beyond every later token cannot be continued.
        quint32 most = 0;
        for (size_t j = 1; j < term.sequence.size(); ++j) {
            const std::vector<quint32>& o = offsets_[size_t(term.sequence[j])];
            if (!o.empty())
                most = std::max(most, o.back());
        }
        const size_t words = size_t(most / 64) + 1;
        // The bitmaps only grow, and both are all zero between calls; the steps below clear just
        // the words they used.
        if (starts_.size() < words) {
            starts_.resize(words, 0);
            marks_.resize(words, 0);
        }
        // A token at place j and offset o continues a start at o - j. With the first token at 4
        // and 9 and the second at 5 and 12, bits 4 and 11 are set, and only the start at 4 counts.
        // An offset below j has no possible start, and the subtraction would wrap around.
        for (size_t j = 1; j < term.sequence.size(); ++j) {
            std::vector<quint64>& bits = j == 1 ? starts_ : marks_;
            for (const quint32 o : offsets_[size_t(term.sequence[j])])
                if (o >= j)
                    bits[(o - j) >> 6] |= quint64(1) << ((o - j) & 63);
            // The second token's marks are the starts themselves; each later token keeps only the
            // starts it continues too. `marks_` is emptied on the way for the next token.
            if (j > 1)
                for (size_t w = 0; w < words; ++w) {
                    starts_[w] &= marks_[w];
                    marks_[w] = 0;
                }
        }
        int n = 0;
        // The first token may stand further on than the bitmap reaches, so the word is tested
        // before it is read.
        for (const quint32 o : offsets_[size_t(term.sequence.front())])
            if ((o >> 6) < words)
                n += int((starts_[o >> 6] >> (o & 63)) & 1);
        // Bits left here would count as starts in the next row.
        std::fill(starts_.begin(), starts_.begin() + qsizetype(words), 0);
        return n;
    }

    int byPositions(const std::vector<DoclistCursor>& cursors, const SegmentTerm& term)
    {
        positions_.resize(cursors.size());
        for (size_t t = 0; t < cursors.size(); ++t) {
            positions_[t].clear();
            listPositions(cursors[t].list(), cursors[t].listSize(), positions_[t], columns_);
        }
        // One cursor per place in the phrase, not per token: a token that stands at two places is
        // sought at a different position for each.
        next_.assign(term.sequence.size(), 0);
        int n = 0;
        for (const qint64 start : positions_[size_t(term.sequence.front())]) {
            bool instance = true;
            for (size_t j = 1; instance && j < term.sequence.size(); ++j) {
                const std::vector<qint64>& token = positions_[size_t(term.sequence[j])];
                const qint64 wanted = start + qint64(j);
                size_t& k = next_[j];
                // The starts ascend, and so does the position wanted at each place, so a cursor
                // never has to go back. One left behind by an early miss catches up at a later
                // start.
                while (k < token.size() && token[k] < wanted)
                    ++k;
                instance = k < token.size() && token[k] == wanted;
            }
            n += instance;
        }
        return n;
    }

    qint64 columns_;
    std::vector<std::vector<quint32>> offsets_;
    std::vector<quint64> starts_;
    std::vector<quint64> marks_;
    std::vector<std::vector<qint64>> positions_;
    std::vector<size_t> next_;
};

// The rows where the phrase's tokens stand one after another, in the same
// column, each with its instances, overlapping ones counted as the engine
// counts them. The tokens' doclists are walked side by side, a cursor each.
std::vector<Row> phraseRows(SegmentSource& source, qint64 lastPage, qint64 columns, const SegmentTerm& term, qint64 first,
                            qint64 last, const std::function<bool()>& stop)
{
    std::vector<Row> rows;
    std::vector<DoclistCursor> cursors;
    cursors.reserve(term.keys.size());
    for (const QByteArray& key : term.keys) {
        // A token without a row from `first` on rules out the whole phrase.
        cursors.emplace_back(source, lastPage);
        if (!cursors.back().seek(key, first))
            return rows;
    }
    PhraseRowScratch scratch(columns);
    for (size_t seen = 0;; ++seen) {
        // The highest row any cursor stands on is the first that can hold all tokens. With cursors
        // at 5, 9 and 9 the first moves towards 9; if it lands on 12, the round fails and the next
        // one aims at 12.
        qint64 id = cursors.front().rowid();
        for (const DoclistCursor& c : cursors)
            id = std::max(id, c.rowid());
        if (id > last)
            return rows;
        bool all = true;
        for (DoclistCursor& c : cursors) {
            while (c.rowid() < id)
                if (!c.next())
                    return rows;
            all = all && c.rowid() == id;
        }
        if (!all)
            continue;
        checkStop(stop, seen);
        const int n = scratch.instances(cursors, term);
        // A row may hold all the tokens without the phrase; it is left out, so it does not count
        // as holding the term.
        if (n > 0)
            rows.push_back({id, n});
        // Once one token has no more rows, no later row can hold them all.
        for (DoclistCursor& c : cursors)
            if (!c.next())
                return rows;
    }
}

} // namespace

std::unique_ptr<SegmentIndex> SegmentIndex::open(Connection& connection)
{
    // Neither a record out of shape nor a database error leaves here as an exception; both give
    // null.
    try {
        const QString schema = connection.schemaOf(kTextTable);
        Statement version =
            connection.prepare(QStringLiteral("SELECT v FROM %1.TEXT_config WHERE k = 'version'").arg(schema));
        if (!version.step(Context) || version.type(0) != Statement::Type::Integer || version.integer(0) != KnownVersion)
            return nullptr;

        // The structure: a cookie, then the levels' count, the segments' count and a
        // counter, then for each level its merge, its count and its segments' pages.
        const QByteArray structure = record(connection, schema, StructureRecord);
        const auto* data = reinterpret_cast<const unsigned char*>(structure.constData());
        const int size = int(structure.size());
        if (size < 4 || (quint8(structure[0]) == 0xFF && structure[1] == 0 && structure[2] == 0))
            return nullptr; // a later version of the record
        int at = 4;
        const quint64 levels = segmentVarint(data, at, size);
        const quint64 segments = segmentVarint(data, at, size);
        segmentVarint(data, at, size);
        if (levels < 1 || levels > 64 || segments != 1)
            return nullptr;
        std::unique_ptr<SegmentIndex> index(new SegmentIndex);
        quint64 seen = 0;
        for (quint64 level = 0; level < levels; ++level) {
            const quint64 merging = segmentVarint(data, at, size);
            const quint64 count = segmentVarint(data, at, size);
            // A level being merged, or a second segment in any level, means the terms' rows may be
            // spread over several segments, which one cursor would not see.
            if (merging != 0 || count > 1 || seen + count > 1)
                return nullptr;
            for (quint64 s = 0; s < count; ++s) {
                index->segment_ = qint64(segmentVarint(data, at, size));
                index->firstPage_ = qint64(segmentVarint(data, at, size));
                index->lastPage_ = qint64(segmentVarint(data, at, size));
            }
            seen += count;
        }
        // The record must be used up to its last byte, and the numbers must fit the record ids
        // pageRecordId makes.
        if (at != size || seen != 1 || index->segment_ < 1 || index->segment_ > 0xFFFF || index->firstPage_ < 1
            || index->lastPage_ < index->firstPage_ || index->lastPage_ >= (qint64(1) << 31))
            return nullptr;

        // The averages: the rows, then each column's tokens.
        const QByteArray averages = record(connection, schema, AveragesRecord);
        const auto* a = reinterpret_cast<const unsigned char*>(averages.constData());
        at = 0;
        index->rows_ = qint64(segmentVarint(a, at, int(averages.size())));
        // The number of columns is not stored but counted: the numbers 3, 10, 20 mean 3 rows, 30
        // tokens and 2 columns.
        while (at < averages.size()) {
            index->tokens_ += qint64(segmentVarint(a, at, int(averages.size())));
            ++index->columns_;
        }
        if (index->columns_ < 1)
            return nullptr;
        return index;
    } catch (const SegmentUnreadable&) {
        return nullptr;
    } catch (const Error&) {
        return nullptr;
    }
}

std::unique_ptr<SegmentSource> SegmentIndex::sourceOn(Connection& connection) const
{
    return std::make_unique<ConnectionSource>(connection, segment_, firstPage_, lastPage_);
}

// One term that cannot be read gives none for the whole search, as every term is required and a
// partial answer would be wrong.
std::optional<std::vector<SegmentTerm>> segmentTerms(Connection& connection, const std::vector<HitTerm>& terms)
{
    const std::unique_ptr<IndexTokenizer> tokenizer = IndexTokenizer::open(connection);
    if (!tokenizer)
        return std::nullopt;
    std::vector<SegmentTerm> keys;
    for (const HitTerm& hit : terms) {
        SegmentTerm term;
        if (hit.split()) {
            term.kind = SegmentTerm::Kind::Phrase;
            for (const QString& token : hit.tokens) {
                const QString text = phraseText(token, false);
                if (text.isNull())
                    return std::nullopt;
                term.keys.push_back(keyOf(text));
            }
            // The keys were added in the order of `tokens`, so the indexes hold for them
            // unchanged.
            term.sequence = hit.sequence;
        } else if (hit.term.endsWith(QLatin1Char('*'))) {
            const QString prefix = phraseText(hit.term, true);
            if (prefix.isNull())
                return std::nullopt;
            // The prefix is looked up anew even where hitTerms spelt it out, as the limit here is
            // higher. A complete but empty list is kept: a term without keys yields no rows.
            const PrefixTerms spelt = termsWithPrefix(connection, prefix, MostPrefixTerms);
            if (!spelt.known || !spelt.complete)
                return std::nullopt;
            term.kind = SegmentTerm::Kind::AnyOf;
            for (const QString& word : spelt.terms)
                term.keys.push_back(keyOf(word));
        } else {
            const QString text = phraseText(hit.term, false);
            std::vector<IndexTokenizer::Token> tokens;
            if (text.isNull() || !tokenizer->tokenize(text.toUtf8(), true, false, tokens) || tokens.size() != 1)
                return std::nullopt;
            // The key takes the token as the tokenizer gives it, not the text as typed.
            term.keys.push_back(WholeTerms + tokens.front().text);
        }
        keys.push_back(std::move(term));
    }
    return keys;
}

TextHits gatherSegmentHits(SegmentSource& source, const SegmentIndex& index, const std::vector<SegmentTerm>& terms,
                           qint64 first, qint64 last, const std::function<bool()>& stop)
{
    TextHits hits;
    hits.phrases = int(terms.size());
    hits.tableRows = index.rows();
    hits.tableTokens = index.tokens();
    // Words and prefixes share this cursor, since they are read one key at a time; a phrase opens
    // its own, one per token.
    DoclistCursor cursor(source, index.lastPage());
    std::vector<std::vector<Row>> rows;
    for (const SegmentTerm& term : terms) {
        switch (term.kind) {
        case SegmentTerm::Kind::Word:
            rows.emplace_back();
            wordRows(cursor, term.keys.front(), first, last, index.columns(), rows.back(), stop);
            break;
        case SegmentTerm::Kind::AnyOf: rows.push_back(anyOfRows(cursor, term, first, last, index.columns(), stop)); break;
        case SegmentTerm::Kind::Phrase:
            rows.push_back(phraseRows(source, index.lastPage(), index.columns(), term, first, last, stop));
            break;
        }
        // This counts the rows of the term by itself, before the other terms narrow them down.
        hits.holding.push_back(qint64(rows.back().size()));
    }
    // Every term is required.
    std::vector<size_t> at(rows.size(), 0);
    // All lists ascend, so each is walked once alongside the first: 2, 5, 9 and 5, 8, 9 leave rows
    // 5 and 9.
    for (const Row& row : rows.front()) {
        bool all = true;
        for (size_t t = 1; all && t < rows.size(); ++t) {
            const std::vector<Row>& other = rows[t];
            size_t& k = at[t];
            while (k < other.size() && other[k].id < row.id)
                ++k;
            all = k < other.size() && other[k].id == row.id;
        }
        if (!all)
            continue;
        hits.ids.push_back(row.id);
        hits.hits.push_back(row.hits);
        // Each `at[t]` now stands on this row. The counts lie row after row in the order of the
        // terms, so with two terms row i has entries 2i and 2i + 1.
        for (size_t t = 1; t < rows.size(); ++t)
            hits.hits.push_back(rows[t][at[t]].hits);
    }
    return hits;
}

} // namespace vantry
