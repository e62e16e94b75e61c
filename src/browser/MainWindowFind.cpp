// Find in the articles' text, from the main window: the command, and moving
// the article query to the matches in rank order.
#include "browser/MainWindow.h"
#include "browser/DocumentLaunch.h"
#include "data/Query.h"
#include "find/FindWindow.h"
#include "fulltext/TextIndex.h"
#include "platform/Error.h"
#include "widgets/Guard.h"
#include "widgets/MessageBoxes.h"
#include "widgets/ProgramCursor.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace vantry {

void MainWindow::setUpFind()
{
    // Between Source and Help: the other buttons keep their places.
    findButton_ = new QToolButton(toolBar_);
    findButton_->setObjectName(QStringLiteral("BtnFind"));
    findButton_->setFocusPolicy(Qt::NoFocus);
    findButton_->setText(QStringLiteral("F&ind"));
    findButton_->setToolTip(QStringLiteral("Find words in the articles' text (Ctrl+F)"));
    findButton_->setAccessibleName(QStringLiteral("Find"));
    // Designed at 337, 8; 46 x 25: six pixels after Source, wherever a wide font has put its end.
    const int left = std::max(337, sourceButton_->geometry().left() + sourceButton_->width() + 6);
    findButton_->setGeometry(left, 8, std::max(46, findButton_->sizeHint().width()), 25);
    connectGuarded(findButton_, &QToolButton::clicked, this, [this] { BtnFindClick(); });

    findAction_ = new QAction(QStringLiteral("&Find in the Articles..."), this);
    findAction_->setObjectName(QStringLiteral("Find1"));
    findAction_->setShortcut(QKeySequence::Find);
    findAction_->setShortcutContext(Qt::WindowShortcut);
    addAction(findAction_);
    popupMenu_->addAction(findAction_); // after About and Help, which keep their places
    connectGuarded(findAction_, &QAction::triggered, this, [this] { BtnFindClick(); });

    similarAction_ = new QAction(QStringLiteral("Find &Similar Articles"), this);
    similarAction_->setObjectName(QStringLiteral("FindSimilar"));
    similarAction_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F")));
    similarAction_->setShortcutContext(Qt::WindowShortcut);
    addAction(similarAction_);
    popupMenu_->addAction(similarAction_);
    connectGuarded(similarAction_, &QAction::triggered, this, [this] { findSimilarArticles(); });
    offerFind(false);
}

void MainWindow::offerFind(bool offered)
{
    findButton_->setVisible(offered);
    findAction_->setVisible(offered);
    findAction_->setEnabled(offered);
    similarAction_->setVisible(offered);
    similarAction_->setEnabled(offered);
}

void MainWindow::BtnFindClick()
{
    if (!findWindow_) {
        findWindow_ = new FindWindow(databaseDir_, this);
        connectGuarded(findWindow_, &FindWindow::matchChosen, this,
                       [this](const QString& text, const RankedIds& ranked, int rank) { showFindMatch(text, ranked, rank); });
        // The list follows the main window through the matches, as the result list does.
        connectGuarded(articleQuery_, &Query::currentRowChanged, findWindow_, [this] {
            if (findActive_ && articleQuery_->isRanked())
                findWindow_->followMatch(findMatches_, recordPosition(articleQuery_) - 1);
        });
        connectGuarded(findWindow_, &FindWindow::viewAtPage, this, [this](const TextMatch& match, const QString& word) {
            viewArticleDocument(settings_, match.type, match.issue, match.articleId, {match.pages.bestPage, word});
        });
        // Documents open only where View does: the settings file names the reader.
        if (auto* view = findWindow_->findChild<QPushButton*>(QStringLiteral("BtnFindView")))
            view->setVisible(!viewButton_->isHidden());
        placeBesideThis(findWindow_);
    }
    findWindow_->show();
    findWindow_->raise();
    findWindow_->activateWindow();
    if (auto* edit = findWindow_->findChild<QLineEdit*>(QStringLiteral("EditFind"))) {
        edit->setFocus();
        edit->selectAll();
    }
}

void MainWindow::findSimilarArticles()
{
    if (!articleQuery_->isOpen() || articleQuery_->rowCount() == 0) {
        showInformation(QStringLiteral("There is no article to find the like of: the list of articles is empty."));
        return;
    }
    const qint32 id = articleQuery_->fieldInt(QStringLiteral("Article ID"));
    BtnFindClick();
    findWindow_->findSimilar(id);
}

void MainWindow::showFindMatch(const QString& text, const std::shared_ptr<const std::vector<qint32>>& ranked, int rank)
{
    // The Find window's own ranked list: the same articles in the same order, ranked once.
    if (findActive_ && articleQuery_->isOpen() && articleQuery_->isRanked() && findMatches_ == ranked) {
        moveToArticle(rank);
        return;
    }
    queryActive_ = false;
    findActive_ = true;
    findMatches_ = ranked;
    try {
        articleQuery_->openQuery(ArticleQuery::ranked(text, std::vector<qint64>(ranked->begin(), ranked->end())));
        if (rank > 0)
            articleQuery_->moveToRow(rank);
        refresh();
    } catch (const std::exception& e) {
        // Said as every failed open says it.
        findMatches_.reset();
        keywordQuery_->close();
        showPlain(kindAndMessageOf(e));
        articleQuery_->close();
        showCurrentArticle();
        updateNavigator();
        setProgramCursor(CursorSetting::Default);
    }
}

} // namespace vantry
