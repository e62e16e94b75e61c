#include "fulltext/TextHits.h"
#include "data/Connection.h"
#include "fulltext/PhraseInstances.h"
#include "fulltext/PhraseTerms.h"
#include "fulltext/TextIndex.h"
#include "platform/Error.h"

#include <sqlite3.h>

#include <limits>

namespace vantry {
namespace {

const QString Context = QStringLiteral("Text index");
constexpr const char* SinkType = "vantry-text-hits";

struct Sink {
    TextHits* hits = nullptr;
    const std::vector<HitTerm>* terms = nullptr;
    int enginePhrases = 0;
    bool started = false;
    bool walk = false;
    bool refused = false; // the engine's phrases are not the terms
    const std::function<bool()>* stop = nullptr;
    PhraseScratch scratch;
};

// The instances of `phrase` in the current row. After the first, the rest of
// the engine's position list is counted in place: one varint an instance, but
// for a column's marker (the value 1, then the column's number), where the
// engine's own walk takes over.
int countInstances(const Fts5ExtensionApi* api, Fts5Context* fts, int phrase, int& n)
{
    Fts5PhraseIter it;
    int column = -1;
    int offset = 0;
    int rc = api->xPhraseFirst(fts, phrase, &it, &column, &offset);
    n = 0;
    if (rc != SQLITE_OK || column < 0)
        return rc;
    if (it.a && it.b && it.a <= it.b) {
        int counted = 1;
        bool start = true;
        const unsigned char* p = it.a;
        for (; p < it.b; ++p) {
            if (start && *p == 0x01)
                break;
            start = !(*p & 0x80);
            counted += start;
        }
        if (p == it.b && start) {
            n = counted;
            return rc;
        }
        rc = api->xPhraseFirst(fts, phrase, &it, &column, &offset);
    }
    for (; rc == SQLITE_OK && column >= 0; api->xPhraseNext(fts, &it, &column, &offset))
        ++n;
    return rc;
}

// Whether the engine sees the phrases the terms were split into.
bool enginePhrasesAsSplit(const Fts5ExtensionApi* api, Fts5Context* fts, const Sink& sink)
{
    if (api->xPhraseCount(fts) != sink.enginePhrases)
        return false;
    int phrase = 0;
    for (const HitTerm& term : *sink.terms) {
        if (term.split() || term.anyOf)
            for (int t = 0; t < term.enginePhrases(); ++t)
                if (api->xPhraseSize(fts, phrase + t) != 1)
                    return false;
        phrase += term.enginePhrases();
    }
    return true;
}

// One row of a phrase walked inside the engine.
int walkedRow(const Fts5ExtensionApi* api, Fts5Context* fts, void* data)
{
    auto* sink = static_cast<Sink*>(data);
    TextHits* hits = sink->hits;
    // The engine looks for a stop only between steps, and this is all one step.
    if ((hits->ids.size() & 4095) == 0 && sink->stop && *sink->stop && (*sink->stop)())
        return SQLITE_INTERRUPT;
    hits->ids.push_back(api->xRowid(fts));
    int n = 0;
    const int rc = countInstances(api, fts, 0, n);
    hits->hits.push_back(n);
    return rc;
}

// Called by the engine for each matching row: the row's id and its instances of
// each phrase, walked phrase by phrase (cheaper than the engine's merged list
// of all instances, which its own rank function builds). When walking, the
// first row's call walks every row of the one phrase itself, without a
// statement step per row.
void hitsOfRow(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context, int count, sqlite3_value** values)
{
    auto* sink = count == 1 ? static_cast<Sink*>(sqlite3_value_pointer(values[0], SinkType)) : nullptr;
    if (!sink) {
        sqlite3_result_error(context, "vantry_hits: no place for the hits", -1);
        return;
    }
    TextHits& hits = *sink->hits;
    if (!sink->started) {
        sink->started = true;
        if (!enginePhrasesAsSplit(api, fts, *sink)) {
            sink->refused = true;
            sqlite3_result_error(context, "vantry_hits: unexpected phrases", -1);
            return;
        }
        int rc = api->xRowCount(fts, &hits.tableRows);
        if (rc == SQLITE_OK)
            rc = api->xColumnTotalSize(fts, -1, &hits.tableTokens);
        if (rc != SQLITE_OK) {
            sqlite3_result_error_code(context, rc);
            return;
        }
    } else if (sink->walk) {
        return;
    }
    int rc = SQLITE_OK;
    if (sink->walk) {
        rc = api->xQueryPhrase(fts, 0, sink, walkedRow);
    } else {
        // A row holding a split phrase's tokens but never in a row is no match.
        const size_t mark = hits.hits.size();
        bool match = true;
        int phrase = 0;
        for (auto term = sink->terms->begin(); match && rc == SQLITE_OK && term != sink->terms->end(); ++term) {
            int n = 0;
            if (term->split()) {
                rc = countPhraseInstances(api, fts, phrase, *term, sink->scratch, n);
                match = n > 0;
            } else {
                // A prefix spelt out: the instances of all its terms.
                for (int t = 0; rc == SQLITE_OK && t < term->enginePhrases(); ++t) {
                    int instances = 0;
                    rc = countInstances(api, fts, phrase + t, instances);
                    n += instances;
                }
            }
            hits.hits.push_back(n);
            phrase += term->enginePhrases();
        }
        if (match)
            hits.ids.push_back(api->xRowid(fts));
        else
            hits.hits.resize(mark);
    }
    if (rc != SQLITE_OK)
        sqlite3_result_error_code(context, rc);
}

// The statement gathering the hits, the function registered first where the connection lacks it.
Statement hitStatement(Connection& connection, bool walk)
{
    const QString sql =
        QStringLiteral("SELECT vantry_hits(TEXT, ?2) FROM TEXT WHERE TEXT MATCH ?1 AND rowid >= ?3 AND rowid <= ?4")
        + (walk ? QStringLiteral(" LIMIT 1") : QString());
    try {
        return connection.prepare(sql);
    } catch (const Error&) {
        registerHitFunction(connection);
    }
    return connection.prepare(sql);
}

qint64 rowsHolding(Connection& connection, const QString& term, qint64 first, qint64 last)
{
    Statement count = connection.prepare(
        QStringLiteral("SELECT count(*) FROM TEXT WHERE TEXT MATCH ?1 AND rowid >= ?2 AND rowid <= ?3"));
    count.bind(1, term);
    count.bind(2, first);
    count.bind(3, last);
    return count.step(Context) ? count.integer(0) : 0;
}

} // namespace

void registerHitFunction(Connection& connection)
{
    fts5_api* api = textEngineApi(connection);
    if (!api || api->xCreateFunction(api, "vantry_hits", nullptr, hitsOfRow, nullptr) != SQLITE_OK)
        throw Unrankable{};
}

TextHits gatherTextHits(Connection& connection, const std::vector<HitTerm>& terms, qint64 first, qint64 last,
                        const std::function<bool()>& stop)
{
    TextHits hits;
    hits.phrases = int(terms.size());
    Sink sink;
    sink.hits = &hits;
    sink.terms = &terms;
    for (const HitTerm& term : terms)
        sink.enginePhrases += term.enginePhrases();
    sink.stop = &stop;
    // Walked inside the engine only over the whole table, which is what it walks.
    sink.walk = hits.phrases == 1 && !terms[0].split() && terms[0].enginePhrases() == 1
                && first == std::numeric_limits<qint64>::min() && last == std::numeric_limits<qint64>::max();
    Statement gather = hitStatement(connection, sink.walk);
    gather.bind(1, hitExpression(terms));
    gather.bindPointer(2, &sink, SinkType);
    gather.bind(3, first);
    gather.bind(4, last);
    try {
        while (gather.step(Context)) {
        }
    } catch (const Error&) {
        if (sink.refused)
            throw Unrankable{};
        throw;
    }
    if (hits.hits.size() != hits.ids.size() * size_t(hits.phrases))
        throw Unrankable{};
    hits.holding.assign(size_t(hits.phrases), qint64(hits.ids.size()));
    // A phrase's weight counts the rows holding it, here or not among the matches;
    // those of a split one are counted as its matches are.
    if (hits.phrases > 1)
        for (int phrase = 0; phrase < hits.phrases; ++phrase) {
            const HitTerm& term = terms[size_t(phrase)];
            hits.holding[size_t(phrase)] = term.split() ? qint64(gatherTextHits(connection, {term}, first, last, stop).ids.size())
                                                        : rowsHolding(connection, hitExpression({term}), first, last);
        }
    return hits;
}

DocumentLengths readDocumentLengths(Connection& connection)
{
    DocumentLengths lengths;
    Statement read = [&] {
        try {
            return connection.prepare(QStringLiteral("SELECT id, sz FROM %1.TEXT_docsize ORDER BY id")
                                          .arg(connection.schemaOf(kTextTable)));
        } catch (const Error&) {
            throw Unrankable{}; // built without document sizes
        }
    }();
    while (read.step(Context)) {
        // One varint per column; the document's length is their sum, as the engine takes it.
        const QByteArrayView sizes = read.bytes(1);
        qint64 total = 0;
        quint32 value = 0; // most significant seven bits first
        for (char c : sizes) {
            const auto byte = quint8(c);
            value = (value << 7) | (byte & 0x7F);
            if (!(byte & 0x80)) {
                total += value;
                value = 0;
            }
        }
        lengths.ids.push_back(read.integer(0));
        lengths.tokens.push_back(int(total));
    }
    return lengths;
}

std::vector<qint64> readUnlistedDocuments(Connection& connection)
{
    std::vector<qint64> ids;
    Statement read = connection.prepare(
        QStringLiteral("SELECT id FROM %1.TEXT_docsize WHERE id NOT IN (SELECT \"Article ID\" FROM ARTICLE) ORDER BY id")
            .arg(connection.schemaOf(kTextTable)));
    while (read.step(Context))
        ids.push_back(read.integer(0));
    return ids;
}

} // namespace vantry
