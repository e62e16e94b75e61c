#include "results/ResultTableView.h"
#include "widgets/Guard.h"
#include "results/ResultListModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>

namespace vantry {

ResultTableView::ResultTableView(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
}

void ResultTableView::keyboardSearch(const QString& search)
{
    auto* list = qobject_cast<ResultListModel*>(model());
    if (search.isEmpty()) {
        typed_.clear(); // as the platform's: an empty search starts the next one afresh
        lastKey_.invalidate();
        return;
    }
    if (!list || list->rowCount() == 0)
        return;
    // As the platform's own type-ahead: keys within the input interval add up; a new
    // text, or one key pressed again and again, starts at the row after the current.
    const bool fresh = !lastKey_.isValid() || lastKey_.elapsed() > QApplication::keyboardInputInterval();
    lastKey_.start();
    typed_ = fresh ? search : typed_ + search;
    const QModelIndex current = currentIndex();
    bool skipRow = fresh && current.isValid();
    QString wanted = typed_;
    if (typed_.size() > 1 && typed_.count(typed_.back()) == typed_.size()) {
        wanted = typed_.left(1);
        skipRow = true;
    }
    const int column = list->sortColumn() >= 0 ? list->sortColumn() : TitleColumn;
    const int from = current.isValid() ? current.row() + (skipRow ? 1 : 0) : 0;
    guarded([&] {
        const int row = list->rowStartingWith(wanted, column, from % list->rowCount());
        if (row < 0)
            return;
        const QModelIndex found = list->index(row, column);
        selectionModel()->setCurrentIndex(found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(found);
    });
    // The interval runs from the answer: a first key that waited for the texts
    // does not make the next one a new search.
    lastKey_.start();
}

void ResultTableView::keyPressEvent(QKeyEvent* event)
{
    // The chosen rows' citations, not the current cell's text.
    if (event == QKeySequence::Copy) {
        emit copyWanted();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ResultTableView::contextMenuEvent(QContextMenuEvent* event)
{
    // From the keyboard, the menu is the current row's, below it.
    const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
    const QModelIndex index = keyboard ? currentIndex() : indexAt(event->pos());
    if (!index.isValid())
        return;
    const QPoint at = keyboard ? visualRect(index).bottomLeft() : event->pos();
    emit menuWanted(index, viewport()->mapToGlobal(at));
}

void ResultTableView::startDrag(Qt::DropActions)
{
    if (!dragData)
        return;
    QMimeData* data = nullptr;
    guarded([&] { data = dragData(); });
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

} // namespace vantry
