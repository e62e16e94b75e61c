#pragma once
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace vantry {

class Connection;

// Beside the index, TEXT.DB holds its distinct terms, so that a prefix can be
// expanded without the engine merging every term of the prefix, and a stamp:
// the index's structure record as it was when the terms were listed. The
// engine rewrites that record on every change, so a list whose stamp differs
// belongs to another state of the index.
inline constexpr const char* kTextTermsSchema =
    "CREATE TABLE TEXT_TERMS (\"Term\" TEXT PRIMARY KEY, \"Rows\" INTEGER NOT NULL) WITHOUT ROWID";
inline constexpr const char* kTextTermsStampSchema = "CREATE TABLE TEXT_TERMS_STAMP (\"Structure\" BLOB NOT NULL)";
// The row of TEXT_data holding the index's structure record.
inline constexpr int kTextStructureRecord = 10;

// The tokens the index's own tokenizer makes of `text` (folded as the index
// folds its words), or nothing when TEXT.DB's table is not the one the tool
// writes (another tokenizer could fold otherwise) or the engine refuses.
std::optional<QStringList> indexTokens(Connection& connection, const QString& text);

enum class TermListState { Sound, Missing, Stale };
// Whether TEXT.DB holds a term list that is the index's: Missing when there is
// none, Stale when it is odd or belongs to another state of the index.
TermListState termListState(Connection& connection);

struct PrefixTerms {
    bool known = false;   // false: no sound list (or the prefix is not one token): use the engine's prefix
    bool complete = false; // every term of the prefix is in `terms`; false: there are more than the limit
    QStringList terms;     // ascending in the engine's order (by UTF-8 bytes)
    std::vector<qint64> rows; // per term: the index's rows holding it
};

// The index's terms starting with `prefix` as the engine expands `"prefix"*`:
// the prefix folded by the index's tokenizer, which must make one token of it,
// then every term that starts with that token's bytes. At most `limit`.
// Read-only, values bound; never raises (an unsound list is `known` false).
PrefixTerms termsWithPrefix(Connection& connection, const QString& prefix, int limit);

} // namespace vantry
