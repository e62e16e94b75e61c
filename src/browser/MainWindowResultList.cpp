// The result list from the main window: the command, its shortcut and the click
// on the status line; a row chosen there moves the article query as the navigator does.
#include "browser/MainWindow.h"
#include "data/Query.h"
#include "widgets/Guard.h"
#include "widgets/MessageBoxes.h"
#include "results/ResultListWindow.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

namespace vantry {

namespace {

// A left click on the status line opens the list.
class StatusClick : public QObject {
public:
    // The parent owns the filter, so nobody has to delete it. Making it does not install it; the
    // caller does that.
    StatusClick(QObject* parent, std::function<void()> onClick) : QObject(parent), onClick_(std::move(onClick)) {}

protected:
    // Acts on the release, not the press, and consumes it by returning true. Other events, among
    // them other buttons' releases, go on to the label unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type is tested first, because the cast to QMouseEvent holds only for a mouse event.
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            onClick_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onClick_;
};

} // namespace

// Adds to popupMenu_ and statusLabel_, so both must have been built before this is called.
void MainWindow::setUpResultList()
{
    resultListAction_ = new QAction(QStringLiteral("&Result List..."), this);
    resultListAction_->setObjectName(QStringLiteral("ResultList1"));
    resultListAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    resultListAction_->setShortcutContext(Qt::WindowShortcut);
    // The action belongs to the window as well as to the menu, so Ctrl+L works while the menu is
    // closed.
    addAction(resultListAction_);
    popupMenu_->addAction(resultListAction_);
    connectGuarded(resultListAction_, &QAction::triggered, this, [this] { BtnResultListClick(); });

    statusLabel_->setCursor(Qt::PointingHandCursor);
    statusLabel_->setToolTip(QStringLiteral("Show the whole list (Ctrl+L)"));
    // The click comes through an event filter and not a signal, so connectGuarded cannot wrap it;
    // guarded is called here instead. The label owns the filter.
    statusLabel_->installEventFilter(new StatusClick(statusLabel_, [this] { guarded([this] { BtnResultListClick(); }); }));
}

// The window is made and connected at the first call and only shown again at later ones. Without
// an open article query nothing happens.
void MainWindow::BtnResultListClick()
{
    if (!articleQuery_->isOpen())
        return;
    if (!resultListWindow_) {
        resultListWindow_ = new ResultListWindow(articleQuery_, authorList_, this);
        connectGuarded(resultListWindow_, &ResultListWindow::articleChosen, this,
                       [this](int position) { moveToArticle(position); });
        // The move comes first, so that the chosen row is the current article when the view
        // command runs.
        connectGuarded(resultListWindow_, &ResultListWindow::viewWanted, this, [this](int position) {
            moveToArticle(position);
            BtnViewClick();
        });
        connectGuarded(resultListWindow_, &ResultListWindow::copyWanted, this, [this](const std::vector<int>& rows) {
            // The note appears only when copyCitations reports success.
            if (copyCitations(rows))
                resultListWindow_->showNote(rows.size() == 1 ? QStringLiteral("1 citation copied")
                                                             : QStringLiteral("%1 citations copied").arg(rows.size()));
        });
        connectGuarded(resultListWindow_, &ResultListWindow::exportWanted, this,
                       [this](const std::vector<int>& rows) { exportCitations(rows); });
        resultListWindow_->setDragData([this](const std::vector<int>& rows) -> QMimeData* {
            // Exactly CitationCopyLimit rows may still be dragged; one more gives the message and
            // a null result, so there is no data to drag.
            if (rows.size() > CitationCopyLimit) {
                showInformation(QStringLiteral("A drag takes up to %1 articles at a time; %2 are chosen. "
                                               "Export writes any number of them into a file.")
                                    .arg(CitationCopyLimit)
                                    .arg(rows.size()));
                return nullptr;
            }
            return citationData(rows, true);
        });
        placeBesideThis(resultListWindow_);
    }
    // show alone would leave a list that is already open behind other windows. The current article
    // is shown each time, since it may have changed since the last call.
    resultListWindow_->show();
    resultListWindow_->raise();
    resultListWindow_->activateWindow();
    resultListWindow_->showCurrentArticle();
}

} // namespace vantry
