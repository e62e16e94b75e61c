#pragma once
#include "core/Settings.h"
#include "find/SearchWorker.h"

#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QToolButton;
class QWidget;

namespace vantry {

class ArticleListHost;
class FindWindow;

// Find in the articles' text: its button, its two menu items, the Find window,
// and the main window's list standing on the matches in rank order.
class FindCommand : public QObject {
    Q_OBJECT
public:
    struct Places {
        QString databaseDir;
        Settings settings;
        bool documentsShown = false; // the settings file names the reader
    };
    // The button goes on `toolBar` after `after`, the items into `menu`.
    FindCommand(ArticleListHost& host, QWidget* window, QWidget* toolBar, const QWidget* after, QMenu* menu,
                Places places);

    // Offered only with a text index beside the tables.
    void offer(bool offered);
    void showWindow();
    void findSimilarArticles();
    // The list moves to the matches of `text` in rank order, on the one at `rank`.
    void showMatch(const QString& text, const RankedIds& ranked, int rank);
    // The topic F1 shows for `item` on the open menu; 0 for none.
    int helpTopic(const QAction* item) const { return item == findAction_ ? 360 : 0; }

private:
    ArticleListHost& host_;
    QWidget* window_;
    Places places_;
    RankedIds matches_; // what the list holds while it shows Find's matches, best first
    QPointer<FindWindow> findWindow_;
    QToolButton* button_ = nullptr;
    QAction* findAction_ = nullptr;
    QAction* similarAction_ = nullptr;
};

} // namespace vantry
