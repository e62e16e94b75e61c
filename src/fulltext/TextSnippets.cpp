/*
 * Gets snippets by two routes that meet in snippetWindow, each filling a SnippetSearch with phrase
 * instances and SnippetColumns with token ranges. One runs inside the engine:
 * registerSnippetFunction adds an SQL function that asks the running query for its phrases and
 * instances. The other, tokenizedSnippets, reads article texts by id, tokenizes them and finds the
 * instances itself. expandPrefixes serves the first route: its expression goes to MATCH and its
 * groups become the SQL function's last argument, so both must come from the same call.
 */
#include "fulltext/TextSnippets.h"
#include "data/Connection.h"
#include "fulltext/TextIndex.h"
#include "fulltext/TextSnippetWindow.h"
#include "fulltext/TextTerms.h"
#include "fulltext/TextTokenizer.h"
#include "platform/Error.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vantry {
namespace {

const QString Context = QStringLiteral("Text index");

// A colocated token shares the position of the one before it. Leaving it out keeps a token's place
// in the vector equal to its position, which is how instance offsets are looked up.
int collectToken(void* context, int flags, const char*, int, int start, int end)
{
    if (!(flags & FTS5_TOKEN_COLOCATED))
        static_cast<SnippetColumn*>(context)->tokens.emplace_back(start, end);
    return SQLITE_OK;
}

// SQL NULL becomes an empty string. The copy ends at the first zero byte.
std::string text(sqlite3_value* value)
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return t ? std::string(t) : std::string();
}

// The row's columns the snippet may come from, as the engine tokenizes them.
int readColumns(const Fts5ExtensionApi* api, Fts5Context* fts, int wanted, std::vector<SnippetColumn>& columns)
{
    const int count = api->xColumnCount(fts);
    for (int column = 0; column < count; ++column) {
        if (wanted >= 0 && wanted != column)
            continue;
        SnippetColumn c;
        c.column = column;
        const char* text = nullptr;
        int bytes = 0;
        int rc = api->xColumnText(fts, column, &text, &bytes);
        if (rc == SQLITE_OK && !text)
            continue; // no text, no snippet
        // Only a view of the engine's text, so the columns must be used up before the SQL function
        // returns.
        c.text = QByteArrayView(text, bytes);
        if (rc == SQLITE_OK)
            rc = api->xTokenize(fts, text, bytes, &c, collectToken);
        if (rc == SQLITE_OK)
            rc = api->xColumnSize(fts, column, &c.size);
        if (rc != SQLITE_OK)
            return rc;
        columns.push_back(std::move(c));
    }
    return SQLITE_OK;
}

void snippetFunction(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context, int count,
                     sqlite3_value** values)
{
    // The arguments are the column, opening mark, closing mark, ellipsis, number of tokens and the
    // groups, in that order.
    if (count != 6) {
        sqlite3_result_error(context, "vantry_snippet: wrong number of arguments", -1);
        return;
    }
    SnippetSearch search;
    const int phrases = api->xPhraseCount(fts);
    for (int p = 0; p < phrases; ++p)
        search.sizes.push_back(api->xPhraseSize(fts, p));
    // Each phrase its own group, unless told otherwise for every one of them.
    const QList<QByteArray> groups = QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(values[5]))).split(' ');
    // A list of the wrong length is ignored altogether, while a bad number only sends its own
    // phrase back to a group of its own. With three phrases, "0 0 1" gives 0, 0, 1; "0 0" gives 0,
    // 1, 2; and "0 x 1" gives 0, 1, 1.
    for (int p = 0; p < phrases; ++p) {
        bool ok = groups.size() == phrases;
        const int group = ok ? groups[p].toInt(&ok) : p;
        search.groups.push_back(ok && group >= 0 && group < phrases ? group : p);
    }
    int instances = 0;
    int rc = api->xInstCount(fts, &instances);
    // The first failure ends the loop and stays in rc. The half-filled instance it leaves behind
    // is not used, because each later step asks for SQLITE_OK first.
    for (int i = 0; rc == SQLITE_OK && i < instances; ++i) {
        SnippetInstance in{};
        rc = api->xInst(fts, i, &in.phrase, &in.column, &in.offset);
        search.instances.push_back(in);
    }
    const int wanted = sqlite3_value_int(values[0]);
    const SnippetMarks marks{text(values[1]), text(values[2]), text(values[3]), sqlite3_value_int(values[4])};
    std::vector<SnippetColumn> columns;
    if (rc == SQLITE_OK)
        rc = readColumns(api, fts, wanted, columns);
    std::string result;
    // An instance past the end of its column means that index and text disagree, so the query
    // fails as corrupt instead of showing a wrong window.
    if (rc == SQLITE_OK && !snippetWindow(search, columns, wanted, marks, result))
        rc = SQLITE_CORRUPT_VTAB;
    // SQLITE_TRANSIENT makes the engine copy the bytes, which is needed because result is
    // destroyed on return.
    if (rc == SQLITE_OK)
        sqlite3_result_text(context, result.c_str(), int(result.size()), SQLITE_TRANSIENT);
    else
        sqlite3_result_error_code(context, rc);
}

// A term of searchTerms written back as the text the reader typed.
QString unquoted(const QString& term)
{
    // Takes what lies between the first character and the last quote, which also drops a prefix's
    // star, then undoubles the quotes: "ab""c"* becomes ab"c.
    QString text = term.mid(1, term.lastIndexOf(QLatin1Char('"')) - 1);
    text.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return text;
}

// The reverse of unquoted for a term without a star: inner quotes are doubled so that they cannot
// end the string early in the MATCH expression.
QString ftsString(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A search term as the tokenizer folds it. The prefix flag concerns its last token alone; those
// before it must be equal to the document's.
struct Phrase {
    std::vector<IndexTokenizer::Token> tokens;
    bool prefix = false;

    // With tokens "new", "yo" and prefix set, "new york" matches at position 0 but "newer york"
    // does not. An empty phrase would match everywhere, so tokenizedSnippets refuses one
    // beforehand.
    bool at(const std::vector<IndexTokenizer::Token>& document, size_t position) const
    {
        // Must come before the loop, which indexes the document without further checks.
        if (position + tokens.size() > document.size())
            return false;
        for (size_t j = 0; j < tokens.size(); ++j) {
            const QByteArray& word = document[position + j].text;
            const bool last = j + 1 == tokens.size();
            if (!(last && prefix ? word.startsWith(tokens[j].text) : word == tokens[j].text))
                return false;
        }
        return true;
    }
};

} // namespace

// The terms are joined by AND: an article gets a snippet only when each phrase occurs in it. If a
// later article fails, the result is false but the snippets already inserted stay in the hash.
bool tokenizedSnippets(Connection& connection, const QStringList& terms, const QList<qint32>& ids,
                       const SnippetMarks& marks, QHash<qint32, QString>& snippets)
{
    const std::unique_ptr<IndexTokenizer> tokenizer = IndexTokenizer::open(connection);
    if (!tokenizer)
        return false;
    std::vector<Phrase> phrases;
    SnippetSearch search;
    for (const QString& term : terms) {
        Phrase phrase;
        phrase.prefix = term.endsWith(QLatin1Char('*'));
        if (!tokenizer->tokenize(unquoted(term).toUtf8(), true, phrase.prefix, phrase.tokens) || phrase.tokens.empty())
            return false;
        search.sizes.push_back(int(phrase.tokens.size()));
        // A prefix remains a single phrase on this route, so each term is its own group and no
        // expansion is needed.
        search.groups.push_back(int(phrases.size()));
        phrases.push_back(std::move(phrase));
    }
    // Comes after the terms have been checked, so an unusable term gives false even when no
    // article is asked for.
    if (ids.isEmpty())
        return true;
    // The ids are numbers of our own, written into the list.
    QStringList list;
    for (qint32 id : ids)
        list.append(QString::number(id));
    Statement read = connection.prepare(
        QStringLiteral("SELECT rowid, \"Body\" FROM TEXT WHERE rowid IN (%1)").arg(list.join(QLatin1Char(','))));
    std::vector<IndexTokenizer::Token> document;
    while (read.step(Context)) {
        SnippetColumn body;
        body.column = kTextBodyColumn;
        body.text = read.bytes(1);
        if (!tokenizer->tokenize(body.text, false, false, document))
            return false;
        // Instances in the engine's order: by offset, then phrase.
        search.instances.clear();
        // Notes which phrases have been seen in this article; one left unseen means that the AND
        // search does not match it.
        std::vector<bool> found(phrases.size(), false);
        for (size_t position = 0; position < document.size(); ++position)
            for (size_t p = 0; p < phrases.size(); ++p)
                if (phrases[p].at(document, position)) {
                    search.instances.push_back({int(p), kTextBodyColumn, int(position)});
                    found[p] = true;
                }
        if (std::find(found.cbegin(), found.cend(), false) != found.cend())
            continue; // not a match
        body.size = int(document.size());
        body.tokens.clear();
        for (const IndexTokenizer::Token& token : document)
            body.tokens.emplace_back(token.start, token.end);
        std::string out;
        if (!snippetWindow(search, {body}, kTextBodyColumn, marks, out))
            return false;
        snippets.insert(qint32(read.integer(0)), QString::fromUtf8(out));
    }
    return true;
}

void registerSnippetFunction(Connection& connection)
{
    connection.attachTable(kTextTable);
    fts5_api* api = nullptr;
    Statement get = connection.prepare(QStringLiteral("SELECT fts5(?1)"));
    // The engine hands out its interface by writing through this address, and does so only when
    // the pointer carries this type name. Otherwise api stays null, which the check below turns
    // into an Error.
    get.bindPointer(1, &api, "fts5_api_ptr");
    get.step(Context);
    if (!api || api->xCreateFunction(api, "vantry_snippet", nullptr, snippetFunction, nullptr) != SQLITE_OK)
        throw Error(kind::Database, QStringLiteral("The text index's engine refuses a snippet function"));
}

// Phrases are numbered in the order they stand in the expression, and a group is named by the
// number of its first phrase. "red" and "app"*, with the index terms app and apple, give "red" AND
// ("app" OR "apple") and the groups 0 1 1. Group numbers thus stay below the phrase count, as
// snippetFunction demands.
ExpandedSearch expandPrefixes(Connection& connection, const QStringList& terms, int limit)
{
    QStringList expression, groups;
    int phrases = 0;
    for (int t = 0; t < terms.size(); ++t) {
        const QString& term = terms[t];
        if (!term.endsWith(QLatin1Char('*'))) {
            expression.append(term);
            groups.append(QString::number(phrases++));
            continue;
        }
        const PrefixTerms expansion = termsWithPrefix(connection, unquoted(term), limit);
        // One prefix that cannot be spelt out gives up the whole search, since a partial list of
        // alternatives would miss matches.
        if (!expansion.known || !expansion.complete || expansion.terms.isEmpty())
            return {};
        QStringList alternatives;
        for (const QString& word : expansion.terms) {
            alternatives.append(ftsString(word));
            groups.append(QString::number(phrases));
        }
        phrases += int(alternatives.size());
        expression.append(QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
    }
    return {expression.join(QStringLiteral(" AND ")), groups.join(QLatin1Char(' '))};
}

} // namespace vantry
