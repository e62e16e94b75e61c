/*
 * Offers the list of articles in a window of its own, opened from a menu item, Ctrl+L or a click
 * on the status line. All three end in one method, which makes the window on first use, connects
 * it and brings it to the front. What the user does there goes back out: moves to the
 * ArticleListHost, copying, export and drags to Citations, and the wish to view an article out as
 * a signal. The host supplies the list and must have it open, or no window appears.
 */
#include "browser/ResultListCommand.h"
#include "browser/ArticleListHost.h"
#include "browser/Citations.h"
#include "data/Query.h"
#include "results/ResultListWindow.h"
#include "widgets/Guard.h"
#include "widgets/MessageBoxes.h"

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
    // Owned by the object passed as parent, here the watched label itself, so the filter lasts as
    // long as the label.
    StatusClick(QObject* parent, std::function<void()> onClick) : QObject(parent), onClick_(std::move(onClick)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the release of the left button counts, and it goes no further. The type test guards
        // the cast, which is valid for mouse events alone.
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

// The window becomes the parent and so deletes this object. The menu and the status line are used
// only during construction, while the host and the citations are called at later clicks and must
// still exist then.
ResultListCommand::ResultListCommand(ArticleListHost& host, QWidget* window, QMenu* menu, QLabel* statusLine,
                                     const AuthorList& authors, Citations& citations)
    : QObject(window), host_(host), window_(window), authors_(authors), citations_(citations)
{
    action_ = new QAction(QStringLiteral("&Result List..."), window);
    action_->setObjectName(QStringLiteral("ResultList1"));
    action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    action_->setShortcutContext(Qt::WindowShortcut);
    // Added to the window too, so the shortcut works without the menu being open.
    window->addAction(action_);
    menu->addAction(action_);
    connectGuarded(action_, &QAction::triggered, this, [this] { showWindow(); });

    statusLine->setCursor(Qt::PointingHandCursor);
    statusLine->setToolTip(QStringLiteral("Show the whole list (Ctrl+L)"));
    // An event filter's call does not pass through connectGuarded, hence the explicit guarded
    // around it.
    statusLine->installEventFilter(new StatusClick(statusLine, [this] { guarded([this] { showWindow(); }); }));
}

// The window reads the list, which goes with the main window.
ResultListCommand::~ResultListCommand() { delete listWindow_.data(); }

// Empty when the list window has not been made yet, as well as when nothing is chosen in it.
std::vector<int> ResultListCommand::chosenRows() const
{
    return listWindow_ ? listWindow_->chosenPositions() : std::vector<int>{};
}

// False both before the first opening and while the window exists but is hidden.
bool ResultListCommand::windowShown() const { return listWindow_ && listWindow_->isVisible(); }

void ResultListCommand::showWindow()
{
    Query& list = host_.currentList();
    if (!list.isOpen())
        return;
    if (!listWindow_) {
        // The window gets the list's address once, here, and is not given another at later calls,
        // so the host must go on returning the same Query object.
        listWindow_ = new ResultListWindow(&list, authors_, window_);
        ResultListWindow* shown = listWindow_;
        connectGuarded(shown, &ResultListWindow::articleChosen, this, [this](int row) { host_.moveTo(row); });
        // The host moves before the signal goes out, so a receiver that reads the current article
        // finds the chosen one.
        connectGuarded(shown, &ResultListWindow::viewWanted, this, [this](int row) {
            host_.moveTo(row);
            emit viewWanted();
        });
        connectGuarded(shown, &ResultListWindow::copyWanted, this, [this](const std::vector<int>& rows) {
            // Copying can be refused or fail; the note with the count then stays away.
            if (citations_.copyRows(rows))
                listWindow_->showNote(rows.size() == 1 ? QStringLiteral("1 citation copied")
                                                       : QStringLiteral("%1 citations copied").arg(rows.size()));
        });
        connectGuarded(shown, &ResultListWindow::exportWanted, this,
                       [this](const std::vector<int>& rows) { citations_.exportRows(rows); });
        shown->setDragData([this](const std::vector<int>& rows) -> QMimeData* {
            // The limit itself is still allowed. Above it the user is told to export instead, and
            // the null result means no data for the drag.
            if (rows.size() > Citations::CopyLimit) {
                showInformation(QStringLiteral("A drag takes up to %1 articles at a time; %2 are chosen. "
                                               "Export writes any number of them into a file.")
                                    .arg(Citations::CopyLimit)
                                    .arg(rows.size()));
                return nullptr;
            }
            return citations_.mimeData(rows, true);
        });
        // Done only when the window is made, so opening it again does not place it anew.
        host_.placeBeside(shown);
    }
    listWindow_->show();
    listWindow_->raise();
    listWindow_->activateWindow();
    // Repeated at each call, because the current article may have moved on since the window was
    // last brought up.
    listWindow_->showCurrentArticle();
}

} // namespace vantry
