#pragma once
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace vantry {

// The type and year of every article the text index holds, to count and
// narrow a search's matches by them without asking the index again.
struct ArticleFacets {
    struct Of {
        int type = -1; // into `types`
        int year = 0;  // 0: not known
    };
    QStringList types;
    QHash<qint32, Of> articles;
};

// Raises Error when the index in `dir` cannot be read.
ArticleFacets readArticleFacets(const QString& dir);

// The toggles that are on: no type (or no year) on lets every type (year) through.
struct FacetChoice {
    QSet<QString> types;
    QSet<int> years;
    bool empty() const { return types.isEmpty() && years.isEmpty(); }
};

struct FacetCount {
    QString label; // "Article", "1996"
    int count = 0;
};

// Types by count, most first, then by name; years in order. Each group counts
// the matches the other group's choice lets through, as desktop search counts:
// a type's count is what choosing it would add.
struct FacetCounts {
    QList<FacetCount> types;
    QList<FacetCount> years;
};

// Counts over the matches `ranked`; every type and year among them has an
// entry, those the other choice leaves without a match at 0.
FacetCounts facetCounts(const ArticleFacets& facets, const std::vector<qint32>& ranked, const FacetChoice& choice);

// The matches of `ranked` the choice lets through, in their order.
std::vector<qint32> narrowedIds(const ArticleFacets& facets, const std::vector<qint32>& ranked, const FacetChoice& choice);

} // namespace vantry
