#pragma once
#include "data/AuthorDirectory.h"
#include "results/ResultTableView.h"

#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QMimeData;
class QTableView;

namespace vantry {

class Query;
class ResultListModel;

// The main window's current list as a table, one article a row: the current
// article selected and in view, any column's order on a click of its header.
class ResultListWindow : public QWidget {
    Q_OBJECT
public:
    ResultListWindow(Query* articles, const AuthorList& authors, QWidget* parent = nullptr);

    ResultListModel* model() const { return model_; }
    QTableView* table() const { return table_; }

    // Selects the main window's current article and scrolls it into view.
    void showCurrentArticle();

    // The chosen rows as places in the main window's list, in the order shown.
    std::vector<int> chosenPositions() const;
    // A short word below the list, such as what was copied; until the list changes.
    void showNote(const QString& text);
    // What a drag of the chosen rows carries; null for none.
    void setDragData(std::function<QMimeData*(const std::vector<int>& positions)> make);

signals:
    // Return, a double click or Go To on the row at `position` of the main window's list.
    void articleChosen(int position);
    // Copy citation (Ctrl+C, Ctrl+Shift+C, the menu, the button) and Export of the chosen rows.
    void copyWanted(const std::vector<int>& positions);
    void exportWanted(const std::vector<int>& positions);
    // View on the row at `position`: its article's PDF.
    void viewWanted(int position);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseCurrent();
    void sortChosen(int column, Qt::SortOrder order);
    void applySortBoxChoice();
    bool filterSortBox(QEvent* event);
    void showCount();
    void showMenu(const QModelIndex& index, const QPoint& globalPos);

    Query* articles_;
    ResultListModel* model_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QComboBox* sortBox_ = nullptr;
    ResultTableView* table_ = nullptr;
    QLabel* noteLabel_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* goButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    bool sortBoxStepping_ = false; // the closed box is handling a key or the wheel
    bool sortPending_ = false;     // it shows a choice not yet sorted by
    bool keysWanted_ = true; // read the list's keys ahead after its next paint
};

} // namespace vantry
