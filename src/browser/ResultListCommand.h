#pragma once
#include "data/AuthorDirectory.h"

#include <QObject>
#include <QPointer>

#include <vector>

class QAction;
class QLabel;
class QMenu;
class QWidget;

namespace vantry {

class ArticleListHost;
class Citations;
class ResultListWindow;

// The main window's list as a table: its menu item (Ctrl+L), the click on the
// status line, and the result list window, whose chosen row moves the list.
class ResultListCommand : public QObject {
    Q_OBJECT
public:
    ResultListCommand(ArticleListHost& host, QWidget* window, QMenu* menu, QLabel* statusLine, const AuthorList& authors,
                      Citations& citations);
    ~ResultListCommand() override;

    void showWindow();
    // The rows chosen in the window, as places in the list; none without a window.
    std::vector<int> chosenRows() const;
    bool windowShown() const;
    // The topic F1 shows for `item` on the open menu; 0 for none.
    int helpTopic(const QAction* item) const { return item == action_ ? 380 : 0; }

signals:
    // View on a row of the list: the list stands on it already.
    void viewWanted();

private:
    ArticleListHost& host_;
    QWidget* window_;
    const AuthorList& authors_;
    Citations& citations_;
    QPointer<ResultListWindow> listWindow_;
    QAction* action_ = nullptr;
};

} // namespace vantry
