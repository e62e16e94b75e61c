// The main window's commands: Query, Clear, View, Source, help and About.
#include "app/ProgramValues.h"
#include "app/SplashFm.h"
#include "browser/DocumentLaunch.h"
#include "browser/Mainform.h"
#include "data/Query.h"
#include "data/Statements.h"
#include "diskfiles/SourceDirectory.h"
#include "platform/Error.h"
#include "platform/HelpViewer.h"
#include "platform/MessageBoxes.h"
#include "platform/ProgramCursor.h"
#include "query/Query.h"

namespace vantry {

// Expects the statement to be set and the query closed. If the open or the refresh throws, the
// message is shown, QArticle is left closed and the default cursor is put back.
void TFormMain::openAndRefreshGuarded()
{
    try {
        QArticle->open();
        DBNavigatorClick(NavigatorButton::Refresh);
    } catch (const std::exception& e) {
        showPlain(kindAndMessageOf(e));
        QArticle->close();
        setProgramCursor(CursorSetting::Default);
    }
}

// Cancelling the dialog returns before anything is closed, so the present result stays on screen.
void TFormMain::BtnQueryClick()
{
    if (!queryDlg_ || queryDlg_->exec() != QDialog::Accepted)
        return;
    QKeyword->close();
    QArticle->close();
    QArticle->setSql(queryDlg_->statementLines());
    openAndRefreshGuarded();
}

// With no query active the full list is already the one in use, so nothing is reread.
void TFormMain::BtnClearClick()
{
    if (!programValues().queryActive)
        return;
    if (queryDlg_)
        queryDlg_->clearCriteria();
    QKeyword->close();
    QArticle->close();
    QArticle->setSql(allArticlesStatement());
    // Must be cleared before the refresh, which would otherwise label the full list "Query Match".
    programValues().queryActive = false;
    openAndRefreshGuarded();
}

// Passes the type, issue and ID of the current row.
void TFormMain::BtnViewClick()
{
    viewArticleDocument(QArticle->fieldText(QStringLiteral("Article Type")), QArticle->fieldInt(QStringLiteral("Issue #")),
                        QArticle->fieldInt(QStringLiteral("Article ID")));
}

// Uses the row's Directory where BtnViewClick uses its Article ID.
void TFormMain::BtnSourceClick()
{
    openSourceBrowser(this, QArticle->fieldText(QStringLiteral("Article Type")), QArticle->fieldInt(QStringLiteral("Issue #")),
                      QArticle->fieldText(QStringLiteral("Directory")));
}

// The general topic; F1 on a highlighted menu item goes through eventFilter to a topic of its own.
void TFormMain::Help1Click() { showHelp(20); }

} // namespace vantry
