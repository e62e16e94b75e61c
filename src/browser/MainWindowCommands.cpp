// The main window's commands: Query, Clear, View, Source, help and About.
#include "widgets/SplashWindow.h"
#include "browser/DocumentLaunch.h"
#include "browser/MainWindow.h"
#include "data/Query.h"
#include "data/Statements.h"
#include "diskfiles/SourceDirectory.h"
#include "platform/Error.h"
#include "widgets/HelpViewer.h"
#include "widgets/MessageBoxes.h"
#include "widgets/ProgramCursor.h"
#include "query/QueryDialog.h"

namespace vantry {

void MainWindow::openAndRefreshGuarded(const ArticleQuery& query, int row)
{
    try {
        articleQuery_->openQuery(query);
        if (row > 0)
            articleQuery_->moveToRow(row);
        refresh();
    } catch (const std::exception& e) {
        keywordQuery_->close();
        showPlain(kindAndMessageOf(e));
        articleQuery_->close();
        showCurrentArticle();
        updateNavigator();
        setProgramCursor(CursorSetting::Default);
    }
}

void MainWindow::openAndRefreshGuarded(int row)
{
    openAndRefreshGuarded(articleQuery_->articleQuery().value_or(ArticleQuery::wholeList()), row);
}

void MainWindow::BtnQueryClick()
{
    if (!queryDialog_ || queryDialog_->exec() != QDialog::Accepted)
        return;
    queryActive_ = queryDialog_->statementNarrows();
    findActive_ = false;
    openAndRefreshGuarded(queryDialog_->articleQuery());
}

void MainWindow::BtnClearClick()
{
    if (!queryActive_ && !findActive_)
        return;
    if (queryDialog_)
        queryDialog_->clearCriteria();
    queryActive_ = false;
    findActive_ = false;
    openAndRefreshGuarded(ArticleQuery::wholeList());
}

void MainWindow::BtnViewClick()
{
    // An empty result has no article and no document; "0000.PDF" is none.
    if (!articleQuery_->isOpen() || articleQuery_->rowCount() == 0) {
        showInformation(NoArticleToViewText);
        return;
    }
    viewArticleDocument(settings_, articleQuery_->fieldText(QStringLiteral("Article Type")), articleQuery_->fieldInt(QStringLiteral("Issue #")),
                        articleQuery_->fieldInt(QStringLiteral("Article ID")));
}

void MainWindow::BtnSourceClick()
{
    openSourceBrowser(this, settings_.sourceFiles, programDir_, articleQuery_->fieldText(QStringLiteral("Article Type")), articleQuery_->fieldInt(QStringLiteral("Issue #")),
                      articleQuery_->fieldText(QStringLiteral("Directory")));
}

void MainWindow::Help1Click() { showHelp(20); }

} // namespace vantry
