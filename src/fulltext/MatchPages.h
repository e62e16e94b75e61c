#pragma once
#include <QList>
#include <QString>

namespace vantry {

// Where a match's words stand in its document: the pages (1 for the first)
// and how often they are marked there.
struct PageHits {
    QList<int> pages; // in order
    int hits = 0;
    int bestPage = 0; // the page with the most hits (the first of equals); 0: not known
};

// "p. 3 · 1 hit", "pp. 3, 5 · 4 hits"; many pages end in "…"; empty when not known.
QString pageHitsText(const PageHits& hits);

// The index's value of where each page starts in an article's text ("0 1523 3410"), and back.
QString pageStartsValue(const QList<qsizetype>& starts);
QList<qsizetype> pageStartsOf(const QString& value);

} // namespace vantry
