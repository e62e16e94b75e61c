#include "fulltext/XapianIndex.h" // first: see there
#include "fulltext/SpellingSuggestion.h"
#include "platform/Error.h"

#include <QStringList>

namespace vantry {
namespace {

// A word the index holds this many times less often than a near one is taken for a slip.
constexpr Xapian::doccount RarerBy = 20;
// A pasted passage is not a slip of typing; the suggestion stays quick.
constexpr int MaxWords = 24;

bool wordCharacter(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

bool operatorWord(const QString& word)
{
    static const QStringList operators{QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"),
                                       QStringLiteral("XOR"), QStringLiteral("NEAR"), QStringLiteral("ADJ")};
    return operators.contains(word);
}

// What the index puts before the words of a field the search names ("title:grids").
std::string fieldPrefix(const QString& field)
{
    if (field == QLatin1String("title"))
        return textindex::TitlePrefix;
    if (field == QLatin1String("author"))
        return textindex::AuthorPrefix;
    if (field == QLatin1String("keyword"))
        return textindex::KeywordPrefix;
    return {};
}

} // namespace

struct SpellingSuggestion::State {
    Xapian::Database db;

    bool anyTermBegins(const std::string& start) const { return db.allterms_begin(start) != db.allterms_end(start); }

    // The word put right, or the empty text.
    QString corrected(const QString& word, bool partial, const std::string& prefix) const
    {
        const std::string term = utf8(foldedAccents(word).toLower());
        if (term.size() < 3)
            return {};
        if (partial && anyTermBegins(prefix + term))
            return {}; // a last word still being typed finds the words it begins
        if (!prefix.empty() && db.get_termfreq(prefix + term) > 0)
            return {}; // a title's or an author's word as the field holds it
        const Xapian::doccount held = db.get_termfreq(term);
        if (held * RarerBy > db.get_doccount())
            return {}; // no word could be that much commoner
        // Xapian suggests nothing for a word its spelling data holds: a rare one is tried one slip away.
        const std::string better = held == 0 ? db.get_spelling_suggestion(term, term.size() < 6 ? 1 : 2) : commoner(term);
        if (better.empty() || better == term)
            return {};
        if (held > 0 && db.get_termfreq(better) < held * RarerBy)
            return {};
        return fromUtf8(better);
    }

    // The most frequent word one letter added, dropped, changed or two swapped from `term`.
    std::string commoner(const std::string& term) const
    {
        std::string best;
        Xapian::doccount bestCount = 0;
        auto consider = [&](const std::string& candidate) {
            const Xapian::doccount count = db.get_termfreq(candidate);
            if (count > bestCount) {
                best = candidate;
                bestCount = count;
            }
        };
        for (size_t i = 0; i <= term.size(); ++i) {
            if (i < term.size())
                consider(term.substr(0, i) + term.substr(i + 1));
            if (i + 1 < term.size()) {
                std::string swapped = term;
                std::swap(swapped[i], swapped[i + 1]);
                consider(swapped);
            }
            for (char c = 'a'; c <= 'z'; ++c) {
                consider(term.substr(0, i) + c + term.substr(i));
                if (i < term.size() && term[i] != c)
                    consider(term.substr(0, i) + c + term.substr(i + 1));
            }
        }
        return best;
    }
};

SpellingSuggestion::SpellingSuggestion(const QString& dir) : d_(std::make_unique<State>())
{
    const QString file = textIndexFile(dir);
    if (file.isEmpty())
        throw Error(kind::File, QStringLiteral("No %1 in %2").arg(kTextIndexFileName, dir));
    d_->db = openTextIndex(file);
}

SpellingSuggestion::~SpellingSuggestion() = default;

QString SpellingSuggestion::suggestion(const QString& userText) const
{
    QString result;
    bool changed = false;
    std::string prefix; // of the field the word just before named
    int words = 0;
    try {
        for (qsizetype i = 0; i < userText.size();) {
            if (!wordCharacter(userText[i])) {
                if (userText[i] != QLatin1Char(':'))
                    prefix.clear();
                result += userText[i++];
                continue;
            }
            qsizetype end = i;
            while (end < userText.size() && wordCharacter(userText[end]))
                ++end;
            if (++words > MaxWords)
                return {};
            const QString word = userText.mid(i, end - i);
            const QChar next = end < userText.size() ? userText[end] : QChar();
            const bool fieldName = next == QLatin1Char(':');
            const bool wildcard = next == QLatin1Char('*');
            const QString better = (fieldName || wildcard || operatorWord(word))
                                       ? QString()
                                       : d_->corrected(word, end == userText.size(), prefix);
            prefix = fieldName ? fieldPrefix(word.toLower()) : std::string();
            changed = changed || !better.isEmpty();
            result += better.isEmpty() ? word : better;
            i = end;
        }
    } catch (const Xapian::Error&) {
        return {}; // a suggestion is a help, never a failure of the search
    }
    return changed ? result : QString();
}

} // namespace vantry
