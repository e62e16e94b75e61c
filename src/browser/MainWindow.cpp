#include "browser/MainWindow.h"
#include "results/ResultListWindow.h"
#include "widgets/SplashWindow.h"
#include "widgets/ButtonPictures.h"
#include "widgets/CaptionFit.h"
#include "widgets/WindowFont.h"
#include "core/IssueDate.h"
#include "browser/MainWindowAccess.h"
#include "data/Query.h"
#include "data/QueryTableModel.h"
#include "data/Statements.h"
#include "fulltext/TextIndex.h"
#include "widgets/Guard.h"
#include "widgets/HelpViewer.h"
#include "widgets/ScreenFit.h"
#include "widgets/WindowPlacement.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>

namespace vantry {

namespace {

const QString VersionText = QStringLiteral(VANTRY_VERSION);

} // namespace

MainWindow::MainWindow(const QString& programDir, const std::optional<Settings>& settings, const QStringList& arguments,
                       QWidget* parent)
    : QWidget(parent), programDir_(programDir), databaseDir_(programDir), settings_(settings.value_or(Settings{}))
{
    setObjectName(QStringLiteral("FormMain"));
    setFont(windowFont(8));
    // Fixed size: no maximise button; closing it ends the program.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(492, 393);
    setAttribute(Qt::WA_AlwaysShowToolTips);

    articleQuery_ = new Query(this);
    articleQuery_->setObjectName(QStringLiteral("QArticle"));
    keywordQuery_ = new Query(this);
    keywordQuery_->setObjectName(QStringLiteral("QKeyword"));

    buildToolBar();
    buildArticlePanel();
    buildPopupMenu();
    setUpFind();
    setUpCitations();
    setUpResultList();
    setUpMainWindowAccess(this);

    showCurrentArticle();
    updateNavigator();

    // Centred; on a screen smaller than the window its title bar and tool bar stay on it.
    centreOnScreen(this);
    keepInsideScreen(this);

    // Whatever escapes creation goes to the default error report; the window exists all the same.
    guarded([&] { FormCreate(arguments, settings.has_value()); });
}

void MainWindow::placeBesideThis(QWidget* window)
{
    const QRect frame = frameGeometry();
    const int toolBarBottom = toolBar_->mapToGlobal(QPoint(0, toolBar_->height() - 1)).y();
    const QRect titleAndToolBar(frame.topLeft(), QPoint(frame.right(), toolBarBottom));
    const QRect status(statusLabel_->mapToGlobal(QPoint()), statusLabel_->size());
    placeBesideWindow(window, this, {titleAndToolBar, status});
}

MainWindow::~MainWindow()
{
    // The result list reads the article query, which as an older child would go first.
    delete resultListWindow_;
}

void MainWindow::FormCreate(const QStringList& arguments, bool settingsPresent)
{
    setWindowTitle(QStringLiteral("The Kalmora Article Index Database v") + VersionText);

    // Start-up has removed the leftover installation directory (beside the program only).
    if (settingsPresent) {
        viewButton_->setVisible(true);
        sourceButton_->setVisible(true);
    }

    queryActive_ = false;
    authorList_.clear();

    if (!arguments.isEmpty() && arguments.first() == QLatin1String("$QWKZ")) {
        articleIdCaption_->setVisible(true);
        articleIdText_->setVisible(true);
        directoryCaption_->setVisible(true);
        directoryText_->setVisible(true);
    }

    loadAuthorDirectory(authorList_, databaseDir_); // a failure ends creation here

    articleQuery_->setDatabaseDir(databaseDir_);
    keywordQuery_->setDatabaseDir(databaseDir_);
    articleQuery_->setQuery(ArticleQuery::wholeList(true));
    // An old index is offered too: Find then says how to rebuild it.
    offerFind(!textIndexFile(databaseDir_).isEmpty() || !oldTextIndexFile(databaseDir_).isEmpty());
    try {
        articleQuery_->open();
        refresh();
    } catch (const std::exception& e) {
        articleQuery_->close();
        showCurrentArticle();
        updateNavigator();
        showErrorBox(kindAndMessageOf(e));
        startFailed_ = true;
        move(x(), -1000);
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // F1 on a highlighted item of the open menu shows that item's topic.
    if (watched == popupMenu_ && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        const QAction* item = popupMenu_->activeAction();
        const int context = item == aboutAction_ ? 310
                            : item == helpAction_ ? 320
                            : item == findAction_ ? 360
                            : item == copyCitationAction_ || item == exportAction_ || item == exportCurrentAction_
                                    || item == exportChosenAction_
                                ? 370
                            : item == resultListAction_ ? 380
                            : 0;
        if (context == 0)
            return false;
        event->accept();
        if (event->type() == QEvent::KeyPress) {
            popupMenu_->close();
            guarded([context] { showHelp(context); });
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    emit closed();
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event)
{
    popupMenu_->popup(event->globalPos());
}

void MainWindow::navigate(NavigatorButton button)
{
    switch (button) {
    case NavigatorButton::First: articleQuery_->first(); break;
    case NavigatorButton::Prior: articleQuery_->prior(); break;
    case NavigatorButton::Next: articleQuery_->next(); break;
    case NavigatorButton::Last: articleQuery_->last(); break;
    case NavigatorButton::Refresh: break;
    }
    refresh();
}

void MainWindow::moveToArticle(int index)
{
    articleQuery_->moveToRow(index);
    refresh();
}

void MainWindow::refresh()
{
    showCurrentArticle();
    updateNavigator();
    showArticleDetails();
}

void MainWindow::updateNavigator()
{
    const bool open = articleQuery_->isOpen();
    navigatorButtons_[0]->setEnabled(open && !articleQuery_->bof());
    navigatorButtons_[1]->setEnabled(open && !articleQuery_->bof());
    navigatorButtons_[2]->setEnabled(open && !articleQuery_->eof());
    navigatorButtons_[3]->setEnabled(open && !articleQuery_->eof());
}

void MainWindow::showCurrentArticle()
{
    const bool hasRow = articleQuery_->isOpen() && articleQuery_->currentIndex() >= 0;
    // Each field on its own: a row without one of them still shows all the others.
    auto show = [&](auto* control, const char* field) {
        QString text;
        if (hasRow) {
            try {
                text = articleQuery_->fieldText(QString::fromLatin1(field));
            } catch (const std::exception&) {
                // The refresh reports a row that lacks what it needs.
            }
        }
        if constexpr (std::is_same_v<decltype(control), QPlainTextEdit*>)
            control->document()->setPlainText(text);
        else
            control->setText(text);
    };
    show(titleEdit_, "Title");
    show(typeEdit_, "Article Type");
    show(issueEdit_, "Issue #");
    QString monthYear;
    if (hasRow) {
        try {
            monthYear = issueMonthYear(articleQuery_->fieldInt(QStringLiteral("Issue #")));
        } catch (const std::exception&) {
        }
    }
    monthYearEdit_->setText(monthYear);
    show(pageNumberEdit_, "Page Number");
    show(summaryBox_, "Summary");
    show(directoryText_, "Directory");
    show(articleIdText_, "Article ID");
    for (QLineEdit* edit : {titleEdit_, typeEdit_, issueEdit_, monthYearEdit_, pageNumberEdit_})
        edit->setCursorPosition(0);
}

void MainWindow::setStatusText(const QString& text)
{
    statusLabel_->setText(text);
    // Right-aligned: a longer text grows to the left.
    const int width = std::max(68, statusLabel_->fontMetrics().horizontalAdvance(text) + 4);
    statusLabel_->setGeometry(472 - width, 4, width, 16);
}

void MainWindow::HelpButtonClick()
{
    const QPoint corner = frameGeometry().topLeft() + QPoint(150, 50);
    popupMenu_->exec(corner);
}

void MainWindow::BtnCloseClick() { close(); }

} // namespace vantry
