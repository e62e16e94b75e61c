#include "results/ResultTableView.h"
#include "platform/Guard.h"
#include "results/ResultListModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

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

void ResultTableView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier && index.isValid()
        && selectionModel()->isRowSelected(index.row(), {}) && selectionModel()->selectedRows().size() > 1) {
        pressedOnChosen_ = index;
        pressedAt_ = event->position().toPoint();
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    pressedOnChosen_ = QPersistentModelIndex();
    QTableView::mousePressEvent(event);
}

void ResultTableView::mouseMoveEvent(QMouseEvent* event)
{
    if (pressedOnChosen_.isValid()) {
        if ((event->position().toPoint() - pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
            pressedOnChosen_ = QPersistentModelIndex();
            startDrag(Qt::CopyAction);
        }
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void ResultTableView::mouseReleaseEvent(QMouseEvent* event)
{
    if (pressedOnChosen_.isValid()) {
        const QModelIndex index = pressedOnChosen_;
        pressedOnChosen_ = QPersistentModelIndex();
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return;
    }
    QTableView::mouseReleaseEvent(event);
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
