/*
 * Reads an article id out of a search text and builds a Xapian query from that article's words.
 * The two steps share no state. The query ORs the terms that Xapian's expansion ranks highest for
 * the one document, after TextWords has sifted them. The article holds those terms too, so the
 * query alone does not leave it out.
 */
#include "fulltext/XapianSimilar.h" // first: see there
#include "fulltext/SimilarArticles.h"

#include <set>

namespace vantry {
namespace {

// Words every English text has: they tie nothing together.
const std::set<std::string>& functionWords()
{
    static const std::set<std::string> words{
        "about", "after", "again", "all", "also", "and", "any", "are", "because", "been", "before", "being", "both",
        "but", "can", "could", "did", "does", "each", "few", "for", "from", "had", "has", "have", "her", "here",
        "him", "his", "how", "into", "its", "just", "may", "more", "most", "not", "now", "off", "once", "one",
        "only", "other", "our", "out", "over", "own", "same", "she", "should", "some", "such", "than", "that",
        "the", "their", "them", "then", "there", "these", "they", "this", "those", "through", "too", "two",
        "under", "until", "very", "was", "way", "were", "what", "when", "where", "which", "while", "who", "why",
        "will", "with", "would", "you", "your"};
    return words;
}

// The words of the text as they stand: no field's prefix, no stem, no number, no function word.
struct TextWords : Xapian::ExpandDecider {
    bool operator()(const std::string& term) const override
    {
        // Unsigned, since a plain char may be signed and a UTF-8 lead byte would then fail the
        // 0x80 test. The size below counts bytes, so a word of two Cyrillic letters, four bytes,
        // passes.
        const auto first = static_cast<unsigned char>(term.empty() ? 0 : term[0]);
        return term.size() >= 3 && ((first >= 'a' && first <= 'z') || first >= 0x80) && !functionWords().count(term);
    }
};

} // namespace

std::optional<qint32> similarArticleId(const QString& searchText)
{
    const QString text = searchText.trimmed();
    if (!text.startsWith(kSimilarPrefix, Qt::CaseInsensitive))
        return std::nullopt;
    const QString number = text.mid(kSimilarPrefix.size());
    // toInt alone would also take a sign or blanks, as in "like:+5" or "like: 5".
    for (QChar c : number)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const int id = number.toInt(&ok);
    // A bare "like:" gets past the loop and fails here, as does 2147483648, one past the largest
    // int.
    if (!ok || id < 1)
        return std::nullopt;
    return qint32(id);
}

Xapian::Query similarQuery(const Xapian::Database& db, Xapian::docid id)
{
    try {
        (void)db.get_document(id);
    } catch (const Xapian::DocNotFoundError&) {
        return {};
    }
    Xapian::Enquire enquire(db);
    // get_eset by default omits the query's own terms; MatchAll has none to omit.
    enquire.set_query(Xapian::Query::MatchAll);
    Xapian::RSet relevant;
    relevant.add_document(id);
    const TextWords words;
    const Xapian::ESet expand = enquire.get_eset(SimilarWords, relevant, &words);
    std::vector<std::string> terms(expand.begin(), expand.end());
    return Xapian::Query(Xapian::Query::OP_OR, terms.begin(), terms.end());
}

} // namespace vantry
