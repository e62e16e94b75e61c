/*
 * Loads the type and year of the text index's articles into memory, then counts and filters ranked
 * matches against that copy. Types are numbered in the order they are first met, and articles
 * carry the number, not the name. Counting and narrowing test the choice through the same helper,
 * so the counts and the narrowed list follow one rule.
 */
#include "fulltext/XapianIndex.h" // first: see there
#include "fulltext/ArticleFacets.h"
#include "platform/Error.h"

#include <QMap>

#include <algorithm>

namespace vantry {
namespace {

// Holds references to the facets and the choice's years, so it must not outlive either. Chosen
// types become numbers once here, which spares a string comparison per match.
struct Passes {
    const ArticleFacets& facets;
    QSet<int> typeIndexes; // empty: any
    const QSet<int>& years;

    Passes(const ArticleFacets& f, const FacetChoice& choice) : facets(f), years(choice.years)
    {
        for (const QString& type : choice.types)
            typeIndexes.insert(int(f.types.indexOf(type)));
    }
    bool type(const ArticleFacets::Of& of) const { return typeIndexes.isEmpty() || typeIndexes.contains(of.type); }
    bool year(const ArticleFacets::Of& of) const { return years.isEmpty() || years.contains(of.year); }
};

} // namespace

ArticleFacets readArticleFacets(const QString& dir)
{
    const QString file = textIndexFile(dir);
    if (file.isEmpty())
        throw Error(kind::File, QStringLiteral("No %1 in %2").arg(kTextIndexFileName, dir));
    const Xapian::Database db = openTextIndex(file);
    ArticleFacets facets;
    QHash<QString, int> typeIndex;
    try {
        for (auto it = db.valuestream_begin(textindex::Type); it != db.valuestream_end(textindex::Type); ++it) {
            const QString type = fromUtf8(*it);
            auto found = typeIndex.constFind(type);
            if (found == typeIndex.cend()) {
                found = typeIndex.insert(type, int(facets.types.size()));
                facets.types.append(type);
            }
            facets.articles[qint32(it.get_docid())].type = *found;
        }
        // A value stream visits only documents that hold the value, so an article without a year
        // keeps 0, and one without a type keeps -1.
        for (auto it = db.valuestream_begin(textindex::Year); it != db.valuestream_end(textindex::Year); ++it)
            facets.articles[qint32(it.get_docid())].year = int(Xapian::sortable_unserialise(*it));
    } catch (const Xapian::Error&) {
        throw Error(kind::Database, QStringLiteral("The text index is damaged: %1").arg(kRebuildTextIndex));
    }
    return facets;
}

FacetCounts facetCounts(const ArticleFacets& facets, const std::vector<qint32>& ranked, const FacetChoice& choice)
{
    const Passes passes(facets, choice);
    QList<int> byType(facets.types.size() + 1, -1); // -1: not among the matches at all
    QMap<int, int> byYear;
    for (qint32 id : ranked) {
        const auto of = facets.articles.constFind(id);
        if (of == facets.articles.cend())
            continue;
        // Articles without a type share the extra last slot, which the loop over `types` below
        // never reads.
        const qsizetype t = of->type >= 0 ? of->type : facets.types.size();
        // The max lifts -1 to 0 at a type's first match, so a type whose matches all fail the year
        // choice is still listed. A failing match and then a passing one take it from -1 to 0 to
        // 1.
        byType[t] = std::max(byType[t], 0) + (passes.year(*of) ? 1 : 0);
        // Indexing creates the year's entry even when 0 is added, and the map's key order later
        // gives the years ascending.
        if (of->year > 0)
            byYear[of->year] += passes.type(*of) ? 1 : 0;
    }
    FacetCounts counts;
    for (qsizetype t = 0; t < facets.types.size(); ++t)
        if (byType[t] >= 0)
            counts.types.append({facets.types[t], byType[t]});
    std::stable_sort(counts.types.begin(), counts.types.end(), [](const FacetCount& a, const FacetCount& b) {
        return a.count != b.count ? a.count > b.count : a.label < b.label;
    });
    for (auto it = byYear.cbegin(); it != byYear.cend(); ++it)
        counts.years.append({QString::number(it.key()), it.value()});
    return counts;
}

std::vector<qint32> narrowedIds(const ArticleFacets& facets, const std::vector<qint32>& ranked, const FacetChoice& choice)
{
    // With nothing chosen, ids the facets don't know stay in the list; any choice drops them.
    if (choice.empty())
        return ranked;
    const Passes passes(facets, choice);
    std::vector<qint32> kept;
    kept.reserve(ranked.size());
    for (qint32 id : ranked) {
        const auto of = facets.articles.constFind(id);
        if (of != facets.articles.cend() && passes.type(*of) && passes.year(*of))
            kept.push_back(id);
    }
    return kept;
}

} // namespace vantry
