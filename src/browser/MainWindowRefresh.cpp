// The keywords, status line and author tabs of the current article.
#include "browser/MainWindow.h"
#include "data/Query.h"
#include "data/Statements.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabBar>

#include <algorithm>

namespace vantry {

// The caption ends where its edit ends, however wide the system's font makes
// it, also before the first refresh (no article loaded).
void MainWindow::placePageNumberLabel()
{
    pageNumberLabel_->adjustSize();
    pageNumberLabel_->move(std::min(404, 474 - pageNumberLabel_->width()), 44);
}

void MainWindow::showArticleDetails()
{
    keywordQuery_->openWith(articleKeywordsStatement(articleQuery_->fieldInt(QStringLiteral("Article ID"))));

    const QString format = findActive_   ? QStringLiteral("Find Match %1/%2")
                           : queryActive_ ? QStringLiteral("Query Match %1/%2")
                                          : QStringLiteral("Article %1/%2");
    setStatusText(format.arg(recordPosition(articleQuery_)).arg(articleQuery_->rowCount()));

    if (articleQuery_->fieldText(QStringLiteral("Article Type")) == QLatin1String("Disk")) {
        pageNumberLabel_->setText(QStringLiteral("File Size (KB):"));
        summaryLabel_->setText(QStringLiteral("File Description:"));
    } else {
        pageNumberLabel_->setText(QStringLiteral("Page Number:"));
        summaryLabel_->setText(QStringLiteral("Article Summary:"));
    }
    summaryLabel_->adjustSize();
    placePageNumberLabel();

    {
        // The tab strip stays quiet while it is rebuilt; the first tab is shown below.
        const QSignalBlocker blocker(authorTabs_);
        while (authorTabs_->count() > 0)
            authorTabs_->removeTab(0);
        const char* const fields[] = {"Author 1", "Author 2", "Author 3"};
        for (const char* field : fields) {
            const qint32 id = articleQuery_->fieldInt(QString::fromLatin1(field));
            if (id <= 0)
                break;
            authorTabs_->addTab(authorNameOf(authorList_, id));
        }
        if (authorTabs_->count() > 0)
            authorTabs_->setCurrentIndex(0);
    }
    if (authorTabs_->count() > 0) {
        TabSetAuthorClick();
    } else {
        authorNameEdit_->clear();
        biographyBox_->clear();
    }
}

void MainWindow::TabSetAuthorClick()
{
    const int tab = authorTabs_->currentIndex();
    if (tab < 0 || tab > 2)
        return;
    const qint32 id = articleQuery_->fieldInt(QStringLiteral("Author %1").arg(tab + 1));
    authorNameEdit_->setText(authorNameOf(authorList_, id));
    authorNameEdit_->setCursorPosition(0);
    fillBiographyBox(biographyBox_, authorEntryOf(authorList_, id).bio);
}

void fillBiographyBox(QPlainTextEdit* box, const QByteArray& buffer)
{
    // Replacing the text shows the new one from its start; emptying the box first would lay it out twice.
    box->document()->setPlainText(biographyShownText(buffer));
}

} // namespace vantry
