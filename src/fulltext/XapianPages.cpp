/*
 * Finds the pages on which a search marks words, and marks titles, by running Xapian's snippet
 * maker over whole texts instead of short extracts. Both take what to mark from a result set and
 * fold accents first; pages are only counted, while titles get their accents back.
 */
#include "fulltext/XapianPages.h"
#include "fulltext/TextSearch.h"

#include <algorithm>

namespace vantry {

PageHits pageHits(const Xapian::MSet& marking, const Xapian::Stem& stemmer, const Xapian::Document& document)
{
    PageHits hits;
    const QList<qsizetype> starts = pageStartsOf(fromUtf8(document.get_value(textindex::PageStarts)));
    if (starts.isEmpty())
        return hits;
    const QString text = foldedAccents(fromUtf8(document.get_data()));
    int most = 0;
    for (qsizetype page = 0; page < starts.size(); ++page) {
        // Starts 0, 400 and 900 in a text of 1200 give 0-400, 400-900 and 900-1200.
        const qsizetype end = page + 1 < starts.size() ? starts[page + 1] : text.size();
        const std::string pageText = utf8(text.mid(starts[page], end - starts[page]));
        if (pageText.empty())
            continue;
        // The whole page as one snippet: every stretch the search marks on it, once.
        const std::string marked = marking.snippet(pageText, pageText.size() + 1, stemmer,
                                                   Xapian::MSet::SNIPPET_EXHAUSTIVE, "\x01", "", "");
        // The closing mark is empty, so each marked stretch adds one such byte.
        const int count = int(std::count(marked.begin(), marked.end(), '\x01'));
        if (count == 0)
            continue;
        hits.pages.append(int(page) + 1);
        hits.hits += count;
        // On a tie the earlier page stays best: counts 2, 5, 5 give page 2.
        if (count > most) {
            most = count;
            hits.bestPage = int(page) + 1;
        }
    }
    return hits;
}

QString markedTitle(const Xapian::MSet& marking, const Xapian::Stem& stemmer, const QString& title)
{
    const QString folded = foldedAccents(title);
    const std::string text = utf8(folded);
    const std::string html = marking.snippet(text, text.size() + 1, stemmer, Xapian::MSet::SNIPPET_EXHAUSTIVE, "<b>", "</b>", "");
    return snippetWithAccents(fromUtf8(html), title, folded);
}

} // namespace vantry
