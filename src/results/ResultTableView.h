#pragma once
#include <QElapsedTimer>
#include <QTableView>

#include <functional>

class QMimeData;

namespace vantry {

// The result list's table: type-ahead in the column the list is sorted by (the
// title in the main window's order), Ctrl+C for the chosen rows' citations, and
// rows dragged out as the data `dragData` makes of them.
class ResultTableView : public QTableView {
    Q_OBJECT
public:
    explicit ResultTableView(QWidget* parent = nullptr);

    void keyboardSearch(const QString& search) override;

    // Null for no drag, after saying why.
    std::function<QMimeData*()> dragData;

signals:
    void copyWanted();
    // A right click or the Menu key on the row of `index`, at `globalPos`.
    void menuWanted(const QModelIndex& index, const QPoint& globalPos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QString typed_;
    QElapsedTimer lastKey_;
};

} // namespace vantry
