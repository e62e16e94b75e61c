/*
 * Counts a search's matches by type and by year and turns each count into a checkable button that
 * narrows the result. setMatches() takes the facets and the ranked ids, builds both rows with
 * fill() and starts with every match let through. A click then runs toggled(), which rebuilds the
 * choice from the checked buttons, filters the full ranked list afresh, refreshes the counts and
 * emits narrowedChanged(). The buttons themselves live until the next setMatches() or clear(); in
 * between only their texts change.
 */
#include "find/FindFacetBar.h"
#include "widgets/Guard.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace vantry {

QString facetText(const FacetCount& count) { return QStringLiteral("%1 %2").arg(count.label, QString::number(count.count)); }

FindFacetBar::FindFacetBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FindFacets"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setVerticalSpacing(2);
    auto addRow = [&](Row& row, const QString& caption, int at) {
        row.label = new QLabel(caption, this);
        // Many years scroll sideways rather than widen the window.
        row.area = new QScrollArea(this);
        row.area->setFrameShape(QFrame::NoFrame);
        row.area->setWidgetResizable(true);
        row.area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        row.area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        auto* strip = new QWidget(row.area);
        row.buttons = new QHBoxLayout(strip);
        row.buttons->setContentsMargins(0, 0, 0, 0);
        row.buttons->setSpacing(4);
        row.buttons->addStretch();
        row.area->setWidget(strip);
        layout->addWidget(row.label, at, 0);
        layout->addWidget(row.area, at, 1);
    };
    addRow(types_, QStringLiteral("T&ype:"), 0);
    addRow(years_, QStringLiteral("Yea&r:"), 1);
    layout->setColumnStretch(1, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    hide();
}

// Deleting a button also takes it out of the layout, so only the trailing stretch remains and
// fill() inserts from position 0 again.
void FindFacetBar::clearRow(Row& row)
{
    for (QToolButton* toggle : std::as_const(row.toggles))
        delete toggle;
    row.toggles.clear();
    row.order.clear();
    row.label->setBuddy(nullptr);
}

// The buttons are deleted rather than unchecked, so clearing does not run toggled() or emit
// narrowedChanged().
void FindFacetBar::clear()
{
    clearRow(types_);
    clearRow(years_);
    choice_ = {};
    facets_.reset();
    ranked_.reset();
    narrowed_.reset();
    hide();
}

void FindFacetBar::setMatches(std::shared_ptr<const ArticleFacets> facets, std::shared_ptr<const std::vector<qint32>> ranked)
{
    clear();
    if (!facets || !ranked || ranked->empty())
        return;
    facets_ = std::move(facets);
    ranked_ = ranked;
    // With nothing checked the narrowed list is the ranked one itself, shared and not copied.
    narrowed_ = std::move(ranked);
    // The toggles keep the order of the whole result's counts while they narrow each other.
    const FacetCounts counts = facetCounts(*facets_, *ranked_, choice_);
    fill(types_, counts.types);
    fill(years_, counts.years);
    setVisible(!types_.toggles.isEmpty() || !years_.toggles.isEmpty());
}

void FindFacetBar::fill(Row& row, const QList<FacetCount>& counts)
{
    QWidget* previous = nullptr;
    for (const FacetCount& count : counts) {
        auto* toggle = new QToolButton(row.area->widget());
        toggle->setCheckable(true);
        toggle->setAutoRaise(false);
        toggle->setFocusPolicy(Qt::StrongFocus);
        // The bare label is kept apart from the text, which also carries a count that changes;
        // eventFilter() finds the button's row by it.
        toggle->setProperty("facet", count.label);
        toggle->setText(facetText(count));
        toggle->setAccessibleName(toggle->text());
        toggle->setToolTip(QStringLiteral("Only the matches of %1 (again to show all)").arg(count.label));
        // The last layout item is the stretch, so new buttons go just before it: with only the
        // stretch there the index is 0, after one button it is 1.
        row.buttons->insertWidget(row.buttons->count() - 1, toggle);
        row.toggles.insert(count.label, toggle);
        row.order.append(toggle);
        connectGuarded(toggle, &QToolButton::toggled, this, [this] { toggled(); });
        toggle->installEventFilter(this);
        if (!previous)
            row.label->setBuddy(toggle);
        previous = toggle;
    }
    row.label->setVisible(!counts.isEmpty());
    row.area->setVisible(!counts.isEmpty());
    // Room for the scroll bar is added whether or not it shows, so that it does not cover the
    // buttons when they outgrow the width.
    const int bar = row.area->horizontalScrollBar()->sizeHint().height();
    row.area->setFixedHeight(row.area->widget()->sizeHint().height() + bar);
}

bool FindFacetBar::eventFilter(QObject* watched, QEvent* event)
{
    // A toggle reached by Tab is scrolled into view.
    if (event->type() == QEvent::FocusIn)
        if (auto* toggle = qobject_cast<QToolButton*>(watched))
            for (Row* row : {&types_, &years_})
                if (row->toggles.value(toggle->property("facet").toString()) == toggle)
                    row->area->ensureWidgetVisible(toggle);
    return QWidget::eventFilter(watched, event);
}

QList<QWidget*> FindFacetBar::toggles() const
{
    QList<QWidget*> all;
    for (const Row* row : {&types_, &years_})
        for (QToolButton* toggle : row->order)
            all.append(toggle);
    return all;
}

void FindFacetBar::toggled()
{
    choice_ = {};
    for (auto it = types_.toggles.cbegin(); it != types_.toggles.cend(); ++it)
        if (it.value()->isChecked())
            choice_.types.insert(it.key());
    for (auto it = years_.toggles.cbegin(); it != years_.toggles.cend(); ++it)
        if (it.value()->isChecked())
            choice_.years.insert(it.key().toInt());
    // Filtering starts from ranked_, not from the previous narrowed_, so unchecking a button
    // brings its matches back.
    narrowed_ = std::make_shared<const std::vector<qint32>>(narrowedIds(*facets_, *ranked_, choice_));
    showCounts();
    emit narrowedChanged();
}

void FindFacetBar::showCounts()
{
    const FacetCounts counts = facetCounts(*facets_, *ranked_, choice_);
    auto show = [](Row& row, const QList<FacetCount>& list) {
        for (const FacetCount& count : list)
            if (QToolButton* toggle = row.toggles.value(count.label)) {
                toggle->setText(facetText(count));
                toggle->setAccessibleName(toggle->text());
            }
    };
    show(types_, counts.types);
    show(years_, counts.years);
}

} // namespace vantry
