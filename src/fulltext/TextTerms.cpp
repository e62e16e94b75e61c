/*
 * Expands a prefix from the term list stored beside the index, after checking that the list still
 * belongs to it. termsWithPrefix folds the prefix with the index's tokenizer, has stateIn compare
 * table definitions and stamp, and then walks the sorted terms. Doubt about the list at any of
 * these steps gives an unknown result instead of an exception, so callers can fall back on the
 * engine's own prefix search.
 */
#include "fulltext/TextTerms.h"
#include "data/Connection.h"
#include "fulltext/TextIndex.h"
#include "fulltext/TextTokenizer.h"
#include "platform/Error.h"

#include <sqlite3.h>

#include <exception>

namespace vantry {
namespace {

const QString Context = QStringLiteral("Text index");

// The CREATE statements of TEXT.DB's tables, by name ("" when there is none).
struct Schemas {
    QString text, terms, stamp;
};

Schemas readSchemas(Connection& connection, const QString& schema)
{
    Schemas found;
    Statement read = connection.prepare(
        QStringLiteral("SELECT name, sql FROM %1.sqlite_schema WHERE type = 'table' "
                       "AND name IN ('TEXT', 'TEXT_TERMS', 'TEXT_TERMS_STAMP')")
            .arg(schema));
    while (read.step(Context)) {
        const QString name = read.text(0);
        // The query lets only three names through, so whatever is neither of the first two is the
        // stamp.
        QString& sql = name == QLatin1String("TEXT") ? found.text : name == QLatin1String("TEXT_TERMS") ? found.terms : found.stamp;
        sql = read.text(1);
    }
    return found;
}

// Missing requires both tables to be absent; one without the other counts as Stale. The
// definitions are compared character by character, so even a change of spacing makes the list
// Stale.
TermListState stateIn(Connection& connection, const QString& schema)
{
    const Schemas schemas = readSchemas(connection, schema);
    if (schemas.terms.isEmpty() && schemas.stamp.isEmpty())
        return TermListState::Missing;
    if (schemas.text != QLatin1String(kTextTableSchema) || schemas.terms != QLatin1String(kTextTermsSchema)
        || schemas.stamp != QLatin1String(kTextTermsStampSchema))
        return TermListState::Stale;
    // Compared as blobs: a stamp stored as text is no stamp.
    Statement stamp = connection.prepare(
        QStringLiteral("SELECT (SELECT count(*) FROM %1.TEXT_TERMS_STAMP), "
                       "(SELECT \"Structure\" FROM %1.TEXT_TERMS_STAMP) IS (SELECT block FROM %1.TEXT_data WHERE id = ?1)")
            .arg(schema));
    stamp.bind(1, qint64(kTextStructureRecord));
    // The count must be exactly one because a scalar subquery looks only at the first row. IS
    // gives 0 rather than NULL when the structure record is absent, so that case ends as Stale
    // too.
    if (!stamp.step(Context) || stamp.integer(0) != 1 || stamp.integer(1) != 1)
        return TermListState::Stale;
    return TermListState::Sound;
}

} // namespace

std::optional<QStringList> indexTokens(Connection& connection, const QString& text)
{
    const std::unique_ptr<IndexTokenizer> tokenizer = IndexTokenizer::open(connection);
    std::vector<IndexTokenizer::Token> tokens;
    if (!tokenizer || !tokenizer->tokenize(text.toUtf8(), true, true, tokens))
        return std::nullopt;
    QStringList folded;
    for (const IndexTokenizer::Token& token : tokens)
        folded.append(QString::fromUtf8(token.text));
    return folded;
}

// A database error, also one from finding the schema, is reported as Stale.
TermListState termListState(Connection& connection)
{
    try {
        return stateIn(connection, connection.schemaOf(kTextTable));
    } catch (const std::exception&) {
        return TermListState::Stale;
    }
}

// Starts at the first term not below the folded prefix and stops at the first that does not begin
// with it, which relies on byte order. With limit 2 and the terms app, apple and apply, it returns
// the first two with complete false.
PrefixTerms termsWithPrefix(Connection& connection, const QString& prefix, int limit)
{
    PrefixTerms found;
    if (limit < 0)
        return found;
    const std::optional<QStringList> tokens = indexTokens(connection, prefix);
    if (!tokens || tokens->size() != 1 || tokens->first().isEmpty())
        return found;
    try {
        const QString schema = connection.schemaOf(kTextTable);
        if (stateIn(connection, schema) != TermListState::Sound)
            return found;
        const QByteArray start = tokens->first().toUtf8();
        Statement read = connection.prepare(
            QStringLiteral("SELECT \"Term\", \"Rows\" FROM %1.TEXT_TERMS WHERE \"Term\" >= ?1 ORDER BY \"Term\" LIMIT ?2")
                .arg(schema));
        read.bindUtf8(1, start);
        // One row beyond the limit tells a full list from one cut short; widening first keeps the
        // largest int from overflowing.
        read.bind(2, qint64(limit) + 1);
        QByteArray previous;
        while (read.step(Context)) {
            // An odd row discards the terms gathered so far as well, since it makes the whole list
            // doubtful.
            if (read.type(0) != Statement::Type::Text || read.type(1) != Statement::Type::Integer || read.integer(1) < 1)
                return {};
            const QByteArrayView term = read.bytes(0);
            if (!term.startsWith(start))
                break;
            const QString text = QString::fromUtf8(term);
            if (text.toUtf8() != term) // not UTF-8: no term of the tokenizer's
                return {};
            // Terms must rise strictly. A duplicate or a step backwards would mean that the early
            // stop above could miss terms.
            if (!previous.isNull() && !(previous < term))
                return {};
            if (found.terms.size() == limit)
                return {true, false, found.terms, found.rows};
            previous = term.toByteArray();
            found.terms.append(text);
            found.rows.push_back(read.integer(1));
        }
    } catch (const std::exception&) {
        return {};
    }
    found.known = true;
    found.complete = true;
    return found;
}

} // namespace vantry
