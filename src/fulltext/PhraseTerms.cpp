#include "fulltext/PhraseTerms.h"
#include "data/Connection.h"
#include "fulltext/SearchExpression.h"
#include "fulltext/TextIndex.h"
#include "platform/Error.h"

#include <sqlite3.h>

#include <algorithm>

namespace vantry {
namespace {

const QString Context = QStringLiteral("Text index");
constexpr const char* ApiType = "fts5_api_ptr";

// The tokenizer our tool names in the index's schema, and its arguments.
QList<QByteArray> tokenizerOfSchema()
{
    const QByteArray schema(kTextTableSchema);
    const QByteArray option("tokenize = '");
    const qsizetype start = schema.indexOf(option);
    const qsizetype end = start < 0 ? -1 : schema.indexOf('\'', start + option.size());
    if (end < 0)
        return {};
    return schema.mid(start + option.size(), end - start - option.size()).split(' ');
}

// Whether the index's table is exactly the one our tool creates: only then is
// its tokenizer known to be the one its rows were split with.
bool writtenByOurTool(Connection& connection)
{
    Statement read = connection.prepare(
        QStringLiteral("SELECT sql FROM %1.sqlite_schema WHERE type = 'table' AND name = ?1")
            .arg(connection.schemaOf(kTextTable)));
    read.bind(1, kTextTable);
    return read.step(Context) && read.text(0) == QLatin1String(kTextTableSchema);
}

struct Tokens {
    QStringList tokens;
    bool colocated = false;
};

int takeToken(void* context, int flags, const char* token, int size, int, int)
{
    auto* tokens = static_cast<Tokens*>(context);
    if (flags & FTS5_TOKEN_COLOCATED)
        tokens->colocated = true;
    tokens->tokens.append(QString::fromUtf8(token, size));
    return SQLITE_OK;
}

// The index's tokenizer, created once for one search's terms.
class Tokenizer {
public:
    explicit Tokenizer(fts5_api* api)
    {
        const QList<QByteArray> arguments = tokenizerOfSchema();
        if (!api || arguments.isEmpty())
            return;
        void* context = nullptr;
        if (api->xFindTokenizer(api, arguments[0].constData(), &context, &module_) != SQLITE_OK)
            return;
        std::vector<const char*> rest;
        for (qsizetype i = 1; i < arguments.size(); ++i)
            rest.push_back(arguments[i].constData());
        if (module_.xCreate(context, rest.data(), int(rest.size()), &tokenizer_) != SQLITE_OK)
            tokenizer_ = nullptr;
    }
    ~Tokenizer()
    {
        if (tokenizer_)
            module_.xDelete(tokenizer_);
    }
    Tokenizer(const Tokenizer&) = delete;
    Tokenizer& operator=(const Tokenizer&) = delete;

    bool valid() const { return tokenizer_ != nullptr; }

    // The tokens of `text` as the engine splits a phrase of a query; false where
    // it cannot be told (an error, or tokens at the same place).
    bool split(const QString& text, QStringList& out)
    {
        Tokens tokens;
        const QByteArray utf8 = text.toUtf8();
        if (module_.xTokenize(tokenizer_, &tokens, FTS5_TOKENIZE_QUERY, utf8.constData(), int(utf8.size()), takeToken)
                != SQLITE_OK
            || tokens.colocated)
            return false;
        out = tokens.tokens;
        return true;
    }

private:
    fts5_tokenizer module_{};
    Fts5Tokenizer* tokenizer_ = nullptr;
};

// The text of a term written as one FTS5 string without a prefix, or the null text.
QString phraseText(const QString& term)
{
    if (term.size() < 2 || !term.startsWith(QLatin1Char('"')) || !term.endsWith(QLatin1Char('"')))
        return {};
    QString text = term.mid(1, term.size() - 2);
    text.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return text;
}

} // namespace

fts5_api* textEngineApi(Connection& connection)
{
    connection.attachTable(kTextTable);
    fts5_api* api = nullptr;
    Statement get = connection.prepare(QStringLiteral("SELECT fts5(?1)"));
    get.bindPointer(1, &api, ApiType);
    get.step(Context);
    return api && api->iVersion >= 2 ? api : nullptr;
}

std::vector<HitTerm> hitTerms(Connection& connection, const QStringList& terms)
{
    std::vector<HitTerm> hitTerms;
    for (const QString& term : terms)
        hitTerms.push_back({term, {}, {}});
    const bool anyPhrase = std::any_of(terms.begin(), terms.end(), [](const QString& t) { return !phraseText(t).isNull(); });
    if (!anyPhrase || !writtenByOurTool(connection))
        return hitTerms;
    Tokenizer tokenizer(textEngineApi(connection));
    if (!tokenizer.valid())
        return hitTerms;
    for (HitTerm& hit : hitTerms) {
        const QString text = phraseText(hit.term);
        QStringList tokens;
        if (text.isNull() || !tokenizer.split(text, tokens) || tokens.size() < 2)
            continue;
        for (const QString& token : tokens) {
            const QString quoted = ftsString(token);
            qsizetype at = hit.tokens.indexOf(quoted);
            if (at < 0) {
                at = hit.tokens.size();
                hit.tokens.append(quoted);
            }
            hit.sequence.push_back(int(at));
        }
    }
    return hitTerms;
}

QString hitExpression(const std::vector<HitTerm>& terms)
{
    QStringList phrases;
    for (const HitTerm& hit : terms)
        phrases += hit.split() ? hit.tokens : QStringList{hit.term};
    return phrases.join(QLatin1Char(' '));
}

} // namespace vantry
