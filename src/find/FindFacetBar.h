#pragma once
#include "fulltext/ArticleFacets.h"

#include <QHash>
#include <QWidget>

#include <memory>
#include <vector>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;

namespace vantry {

// Above Find's list: the matches counted by type and by year, each count a
// toggle that narrows the list. Toggles of one group add to each other
// (Article or Tip), the two groups narrow each other (and 1996).
class FindFacetBar : public QWidget {
    Q_OBJECT
public:
    explicit FindFacetBar(QWidget* parent = nullptr);

    // The matches of a new search, every toggle off; none (or no facets) hides the bar.
    void setMatches(std::shared_ptr<const ArticleFacets> facets, std::shared_ptr<const std::vector<qint32>> ranked);
    // Every toggle off, the bar hidden: the list is not the one counted.
    void clear();
    // The matches the toggles let through, in rank order.
    std::shared_ptr<const std::vector<qint32>> narrowed() const { return narrowed_; }
    bool narrowing() const { return !choice_.empty(); }
    int allCount() const { return ranked_ ? int(ranked_->size()) : 0; }
    // Types, then years, as they stand: the window puts them in its Tab order.
    QList<QWidget*> toggles() const;

signals:
    void narrowedChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        QLabel* label = nullptr;
        QScrollArea* area = nullptr;
        QHBoxLayout* buttons = nullptr;
        QHash<QString, QToolButton*> toggles;
        QList<QToolButton*> order;
    };
    void toggled();
    void showCounts();
    void fill(Row& row, const QList<FacetCount>& counts);
    static void clearRow(Row& row);

    Row types_;
    Row years_;
    std::shared_ptr<const ArticleFacets> facets_;
    std::shared_ptr<const std::vector<qint32>> ranked_;
    std::shared_ptr<const std::vector<qint32>> narrowed_;
    FacetChoice choice_;
};

// "Article 120": a toggle's text.
QString facetText(const FacetCount& count);

} // namespace vantry
