/*
 * Turns search terms into the phrases of an FTS5 MATCH expression. hitTerms starts with every term
 * as it is, then spells out a prefix as the terms the index lists, or splits a phrase into its
 * distinct tokens, unquoting both with phraseText. hitExpression joins the outcome into one
 * expression, and textEngineApi fetches the engine's extension interface.
 */
#include "fulltext/PhraseTerms.h"
#include "data/Connection.h"
#include "fulltext/SearchExpression.h"
#include "fulltext/TextIndex.h"
#include "fulltext/TextTerms.h"
#include "fulltext/TextTokenizer.h"
#include "platform/Error.h"

#include <sqlite3.h>


namespace vantry {
namespace {

const QString Context = QStringLiteral("Text index");
constexpr const char* ApiType = "fts5_api_ptr";

// Most terms a prefix is spelt out as. Each costs a look per matching row:
// with 60 terms the engine's own prefix search in one stretch was cheaper.
constexpr int MostPrefixTerms = 16;

} // namespace

QString phraseText(const QString& term, bool prefix)
{
    // A lone quote fails the size test. A quote followed by a star passes here, but fails in the
    // recursive call once the star is gone.
    if (term.size() < 2 || !term.startsWith(QLatin1Char('"')) || !term.endsWith(prefix ? "\"*" : "\""))
        return {};
    if (prefix)
        return phraseText(term.chopped(1), false);
    QString text = term.mid(1, term.size() - 2);
    text.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return text;
}

fts5_api* textEngineApi(Connection& connection)
{
    connection.attachTable(kTextTable);
    fts5_api* api = nullptr;
    Statement get = connection.prepare(QStringLiteral("SELECT fts5(?1)"));
    // The interface is not read from a result column: the step below writes it to `api` through
    // the address bound here.
    get.bindPointer(1, &api, ApiType);
    get.step(Context);
    return api && api->iVersion >= 2 ? api : nullptr;
}

std::vector<HitTerm> hitTerms(Connection& connection, const QStringList& terms)
{
    std::vector<HitTerm> hitTerms;
    for (const QString& term : terms)
        hitTerms.push_back({term, {}, {}, false});
    const std::unique_ptr<IndexTokenizer> tokenizer = IndexTokenizer::open(connection);
    if (!tokenizer)
        return hitTerms;
    for (HitTerm& hit : hitTerms) {
        const QString prefix = phraseText(hit.term, true);
        if (!prefix.isNull()) {
            const PrefixTerms spelt = termsWithPrefix(connection, prefix, MostPrefixTerms);
            // An empty list is not spelt out, as its group would be a bare pair of parentheses;
            // the prefix then goes as it is.
            if (spelt.known && spelt.complete && !spelt.terms.isEmpty()) {
                for (const QString& word : spelt.terms)
                    hit.tokens.append(ftsString(word));
                hit.anyOf = true;
            }
            continue;
        }
        std::vector<IndexTokenizer::Token> tokens;
        const QString text = phraseText(hit.term, false);
        if (text.isNull() || !tokenizer->tokenize(text.toUtf8(), true, false, tokens) || tokens.size() < 2)
            continue;
        for (const IndexTokenizer::Token& token : tokens) {
            const QString quoted = ftsString(QString::fromUtf8(token.text));
            // A repeated token is stored once: with a token per word, "to be or not to be" gives
            // four tokens and the sequence 0 1 2 3 0 1.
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
    // The engine takes no implicit AND next to a group in parentheses.
    bool groups = false;
    QStringList phrases;
    for (const HitTerm& hit : terms) {
        if (hit.anyOf)
            phrases.append(QLatin1Char('(') + hit.tokens.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
        else
            phrases += hit.split() ? hit.tokens : QStringList{hit.term};
        groups = groups || hit.anyOf;
    }
    // For example, "red" and a prefix spelt as car and cart give "red" AND ("car" OR "cart").
    return phrases.join(groups ? QStringLiteral(" AND ") : QStringLiteral(" "));
}

} // namespace vantry
