/*
 * Ties the Find window to the main window's list in both directions. A match chosen in the Find
 * window goes through showMatch(), which opens the ranked articles as the list or just moves
 * within them, and a row change in that list goes back through followMatch(). matches_ holds the
 * ranking both sides refer to, so it has to change together with the list. The Find window is
 * created on first use, and the button and menu items stay hidden until offer(true).
 */
#include "browser/FindCommand.h"
#include "browser/ArticleListHost.h"
#include "browser/DocumentLaunch.h"
#include "core/ArticleQuery.h"
#include "data/Query.h"
#include "find/FindWindow.h"
#include "widgets/Guard.h"
#include "widgets/MessageBoxes.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace vantry {

FindCommand::FindCommand(ArticleListHost& host, QWidget* window, QWidget* toolBar, const QWidget* after, QMenu* menu,
                         Places places)
    : QObject(window), host_(host), window_(window), places_(std::move(places))
{
    // Between Source and Help: the other buttons keep their places.
    button_ = new QToolButton(toolBar);
    button_->setObjectName(QStringLiteral("BtnFind"));
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setText(QStringLiteral("F&ind"));
    button_->setToolTip(QStringLiteral("Find words in the articles' text (Ctrl+F)"));
    button_->setAccessibleName(QStringLiteral("Find"));
    // Designed at 337, 8; 46 x 25: six pixels after Source, wherever a wide font has put its end.
    const int left = std::max(337, after->geometry().left() + after->width() + 6);
    // If Source ends at 331 or earlier, the button stands at 337; if it ends at 350, the button
    // moves to 356. The size hint widens it beyond 46 when the caption needs more.
    button_->setGeometry(left, 8, std::max(46, button_->sizeHint().width()), 25);
    connectGuarded(button_, &QToolButton::clicked, this, [this] { showWindow(); });

    findAction_ = new QAction(QStringLiteral("&Find in the Articles..."), window);
    findAction_->setObjectName(QStringLiteral("Find1"));
    findAction_->setShortcut(QKeySequence::Find);
    findAction_->setShortcutContext(Qt::WindowShortcut);
    // Added to the window as well as the menu, so that the shortcut works while the menu is
    // closed.
    window->addAction(findAction_);
    menu->addAction(findAction_); // after About and Help, which keep their places
    connectGuarded(findAction_, &QAction::triggered, this, [this] { showWindow(); });

    similarAction_ = new QAction(QStringLiteral("Find &Similar Articles"), window);
    similarAction_->setObjectName(QStringLiteral("FindSimilar"));
    similarAction_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F")));
    similarAction_->setShortcutContext(Qt::WindowShortcut);
    window->addAction(similarAction_);
    menu->addAction(similarAction_);
    connectGuarded(similarAction_, &QAction::triggered, this, [this] { findSimilarArticles(); });
    offer(false);
}

void FindCommand::offer(bool offered)
{
    button_->setVisible(offered);
    // Disabling goes with hiding so that the shortcuts are off too when there is no text index.
    for (QAction* action : {findAction_, similarAction_}) {
        action->setVisible(offered);
        action->setEnabled(offered);
    }
}

void FindCommand::showWindow()
{
    // The QPointer turns null if the window is destroyed, and the next call then builds and
    // connects a new one.
    if (!findWindow_) {
        findWindow_ = new FindWindow(places_.databaseDir, window_);
        connectGuarded(findWindow_.data(), &FindWindow::matchChosen, this,
                       [this](const QString& text, const RankedIds& ranked, int rank) { showMatch(text, ranked, rank); });
        // The list follows the main window through the matches, as the result list does.
        Query& list = host_.currentList();
        // With the Find window as context, this connection ends when that window is destroyed. The
        // kind is checked because the same Query object also serves the other lists, whose rows
        // are no ranks in matches_.
        connectGuarded(&list, &Query::currentRowChanged, findWindow_.data(), [this, &list] {
            if (host_.currentListKind() == ListKind::FindMatches && list.isRanked())
                findWindow_->followMatch(matches_, host_.currentRow());
        });
        connectGuarded(findWindow_.data(), &FindWindow::viewAtPage, this, [this](const TextMatch& match, const QString& word) {
            viewArticleDocument(places_.settings, match.type, match.issue, match.articleId, {match.pages.bestPage, word});
        });
        // Without a settings file no reader is named, so the View button is hidden.
        if (auto* view = findWindow_->findChild<QPushButton*>(QStringLiteral("BtnFindView")))
            view->setVisible(places_.documentsShown);
        host_.placeBeside(findWindow_);
    }
    findWindow_->show();
    findWindow_->raise();
    findWindow_->activateWindow();
    if (auto* edit = findWindow_->findChild<QLineEdit*>(QStringLiteral("EditFind"))) {
        // Focus and selection let the user type a new search straight over the old one.
        edit->setFocus();
        edit->selectAll();
    }
}

void FindCommand::findSimilarArticles()
{
    Query& list = host_.currentList();
    if (!list.isOpen() || list.rowCount() == 0) {
        showInformation(QStringLiteral("There is no article to find the like of: the list of articles is empty."));
        return;
    }
    // Taken from the list's current row before the Find window comes up.
    const qint32 id = list.fieldInt(QStringLiteral("Article ID"));
    showWindow();
    findWindow_->findSimilar(id);
}

void FindCommand::showMatch(const QString& text, const RankedIds& ranked, int rank)
{
    // The Find window's own ranked list: the same articles in the same order, ranked once.
    const Query& list = host_.currentList();
    // matches_ outlives a switch to another list, so an equal ranking alone is not enough: the
    // list must still be Find's, open and ranked. Going from rank 2 to rank 7 of one search then
    // only moves the row.
    if (host_.currentListKind() == ListKind::FindMatches && list.isOpen() && list.isRanked() && matches_ == ranked) {
        host_.moveTo(rank);
        return;
    }
    // Set before the list opens, so that a row change signalled during opening is followed in the
    // new ranking.
    matches_ = ranked;
    host_.showList(
        ListKind::FindMatches,
        [&](Query& articles) {
            articles.openQuery(ArticleQuery::ranked(text, std::vector<qint64>(ranked->begin(), ranked->end())));
        },
        rank);
    // showList() reports a failed open itself and leaves the list closed; the ranking is dropped
    // to match.
    if (!host_.currentList().isOpen())
        matches_.reset();
}

} // namespace vantry
