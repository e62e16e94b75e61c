#pragma once
#include "data/AuthorDirectory.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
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

signals:
    // Return, a double click or Go To on the row at `position` of the main window's list.
    void articleChosen(int position);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseCurrent();
    void sortChosen(int column, Qt::SortOrder order);
    void applySortBoxChoice();
    bool filterSortBox(QEvent* event);
    void showCount();

    Query* articles_;
    ResultListModel* model_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QComboBox* sortBox_ = nullptr;
    QTableView* table_ = nullptr;
    QPushButton* goButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    bool sortBoxStepping_ = false; // the closed box is handling a key or the wheel
    bool sortPending_ = false;     // it shows a choice not yet sorted by
    bool keysWanted_ = true; // read the list's keys ahead after its next paint
};

} // namespace vantry
