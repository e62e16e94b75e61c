// The main window's commands: Query, Clear, View, Source.
#include "browser/DocumentLaunch.h"
#include "browser/MainWindow.h"
#include "core/ArticleQuery.h"
#include "data/Query.h"
#include "diskfiles/SourceDirectory.h"
#include "query/QueryDialog.h"
#include "widgets/MessageBoxes.h"

namespace vantry {

// Replaces the shown list with the query dialog's matches. Without a dialog, or when the dialog is
// not accepted, the present list stays.
void MainWindow::runQuery()
{
    if (!queryDialog_ || queryDialog_->exec() != QDialog::Accepted)
        return;
    const ArticleQuery query = queryDialog_->articleQuery();
    // An accepted dialog whose criteria narrow nothing counts as the whole list, which also makes
    // a later clearQuery return at once. The lambda holds query by reference, so it must run
    // before this method returns.
    showList(queryDialog_->statementNarrows() ? ListKind::QueryMatches : ListKind::WholeList,
             [&](Query& articles) { articles.openQuery(query); });
}

void MainWindow::clearQuery()
{
    if (listKind_ == ListKind::WholeList)
        return;
    // The criteria go as well as the matches, so the next Query does not start from those of the
    // list just left.
    if (queryDialog_)
        queryDialog_->clearCriteria();
    showList(ListKind::WholeList, [](Query& articles) { articles.openQuery(ArticleQuery::wholeList()); });
}

void MainWindow::viewArticle()
{
    // An empty result has no article and no document; "0000.PDF" is none.
    if (!articles_->isOpen() || articles_->rowCount() == 0) {
        showInformation(NoArticleToViewText);
        return;
    }
    viewArticleDocument(settings_, articles_->fieldText(QStringLiteral("Article Type")),
                        articles_->fieldInt(QStringLiteral("Issue #")), articles_->fieldInt(QStringLiteral("Article ID")));
}

void MainWindow::openSourceFiles()
{
    openSourceBrowser(this, settings_.sourceFiles, programDir_, articles_->fieldText(QStringLiteral("Article Type")),
                      articles_->fieldInt(QStringLiteral("Issue #")), articles_->fieldText(QStringLiteral("Directory")));
}

} // namespace vantry
