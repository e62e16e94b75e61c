/*
 * Borrows the unicode61 tokenizer from the connection's full-text engine and collects its tokens
 * with their byte ranges. open succeeds only when the table's definition is the expected one,
 * because the tokenizer arguments are fixed here and must agree with it. An instance can then
 * tokenize again and again, as document or as query.
 */
#include "fulltext/TextTokenizer.h"
#include "data/Connection.h"
#include "fulltext/TextIndex.h"

#include <sqlite3.h>

#include <exception>

namespace vantry {
namespace {

// The engine keeps at most this many bytes of a token, in documents and in searches.
constexpr int MaxTokenBytes = 32768;

// Colocated tokens are skipped so that a token's index is its position. An overlong token's text
// is cut, but start and end still span the whole of it.
int collect(void* context, int flags, const char* token, int bytes, int start, int end)
{
    if (!(flags & FTS5_TOKEN_COLOCATED))
        static_cast<std::vector<IndexTokenizer::Token>*>(context)->push_back(
            {QByteArray(token, std::min(bytes, MaxTokenBytes)), start, end});
    return SQLITE_OK;
}

} // namespace

// Defined here so that the header needs no engine types.
struct IndexTokenizer::Engine {
    fts5_tokenizer calls{};
    Fts5Tokenizer* instance = nullptr;
};

std::unique_ptr<IndexTokenizer> IndexTokenizer::open(Connection& connection)
{
    try {
        const QString schema = connection.schemaOf(kTextTable);
        Statement created = connection.prepare(
            QStringLiteral("SELECT sql FROM %1.sqlite_schema WHERE type = 'table' AND name = 'TEXT'").arg(schema));
        if (!created.step(QString()) || created.text(0) != QLatin1String(kTextTableSchema))
            return nullptr;
        fts5_api* api = nullptr;
        {
            Statement get = connection.prepare(QStringLiteral("SELECT fts5(?1)"));
            get.bindPointer(1, &api, "fts5_api_ptr");
            get.step(QString());
        }
        auto engine = std::make_unique<Engine>();
        void* userData = nullptr;
        if (!api || api->xFindTokenizer(api, "unicode61", &userData, &engine->calls) != SQLITE_OK || !engine->calls.xCreate)
            return nullptr;
        // The arguments of the table's tokenize option.
        const char* arguments[] = {"remove_diacritics", "2"};
        if (engine->calls.xCreate(userData, arguments, 2, &engine->instance) != SQLITE_OK || !engine->instance)
            return nullptr;
        return std::unique_ptr<IndexTokenizer>(new IndexTokenizer(std::move(engine)));
    } catch (const std::exception&) {
        return nullptr;
    }
}

IndexTokenizer::IndexTokenizer(std::unique_ptr<Engine> engine) : engine_(std::move(engine)) {}

// Needs no null check: open constructs the object only once the engine has created an instance.
IndexTokenizer::~IndexTokenizer() { engine_->calls.xDelete(engine_->instance); }

bool IndexTokenizer::tokenize(QByteArrayView text, bool query, bool prefix, std::vector<Token>& tokens) const
{
    tokens.clear();
    // The prefix flag has no effect on a document. On failure the vector may hold the tokens
    // collected before it.
    const int flags = query ? FTS5_TOKENIZE_QUERY | (prefix ? FTS5_TOKENIZE_PREFIX : 0) : FTS5_TOKENIZE_DOCUMENT;
    return engine_->calls.xTokenize(engine_->instance, &tokens, flags, text.data(), int(text.size()), collect) == SQLITE_OK;
}

} // namespace vantry
