// The refresh that follows every move of the article query.
#include "app/ProgramValues.h"
#include "browser/Mainform.h"
#include "data/Query.h"
#include "data/Statements.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabBar>

#include <algorithm>

namespace vantry {

// Ignores which button was used, since the work depends only on the row QArticle now stands on.
// Needs QArticle open.
void TFormMain::DBNavigatorClick(NavigatorButton)
{
    // The keyword statement is built for one article ID, so the query is closed and given a new
    // statement on every move.
    QKeyword->close();
    QKeyword->setSql(articleKeywordsStatement(QArticle->fieldInt(QStringLiteral("Article ID"))));
    QKeyword->open();

    // With the third of 120 rows current this gives "Article 3/120", or "Query Match 3/120" while
    // a query is active.
    const QString format = programValues().queryActive ? QStringLiteral("Query Match %1/%2") : QStringLiteral("Article %1/%2");
    setStatusText(format.arg(RecordPosition(QArticle)).arg(QArticle->rowCount()));

    if (QArticle->fieldText(QStringLiteral("Article Type")) == QLatin1String("Disk")) {
        LabelPageNumber->setText(QStringLiteral("File Size (KB):"));
        LabelSummary->setText(QStringLiteral("File Description:"));
    } else {
        LabelPageNumber->setText(QStringLiteral("Page Number:"));
        LabelSummary->setText(QStringLiteral("Article Summary:"));
    }
    // Sizes must be refitted before the move below, which uses the new width. A caption 90 pixels
    // wide goes to 474 - 90 = 384.
    LabelPageNumber->adjustSize();
    LabelSummary->adjustSize();
    // The caption ends where its edit ends, however wide the system's font makes it.
    LabelPageNumber->move(std::min(404, 474 - LabelPageNumber->width()), 44);

    {
        // The tab strip stays quiet while it is rebuilt; the first tab is shown below.
        const QSignalBlocker blocker(TabSetAuthor);
        while (TabSetAuthor->count() > 0)
            TabSetAuthor->removeTab(0);
        const char* const fields[] = {"Author 1", "Author 2", "Author 3"};
        // Stops at the first empty author field, so tab n always stands for field "Author n+1".
        // Numbers 12, 0, 7 give a single tab.
        for (const char* field : fields) {
            const qint32 id = QArticle->fieldInt(QString::fromLatin1(field));
            if (id <= 0)
                break;
            TabSetAuthor->addTab(AuthorNameOf(authorList_, id));
        }
        if (TabSetAuthor->count() > 0)
            TabSetAuthor->setCurrentIndex(0);
    }
    // The blocked signal has not filled the author fields, so the handler is called directly.
    // Without authors, the previous article's name and biography are cleared.
    if (TabSetAuthor->count() > 0) {
        TabSetAuthorClick();
    } else {
        EditAuthorName->clear();
        MemoBioEmail->clear();
    }
}

// Runs on a tab change and at the end of each refresh. The index is -1 when there are no tabs;
// index 1 reads "Author 2".
void TFormMain::TabSetAuthorClick()
{
    const int tab = TabSetAuthor->currentIndex();
    if (tab < 0 || tab > 2)
        return;
    const qint32 id = QArticle->fieldInt(QStringLiteral("Author %1").arg(tab + 1));
    EditAuthorName->setText(AuthorNameOf(authorList_, id));
    EditAuthorName->setCursorPosition(0);
    FillBioMemo(MemoBioEmail, authorEntryOf(authorList_, id).bio);
}

} // namespace vantry
