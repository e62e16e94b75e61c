/*
 * Shows one article at a time and is the host through which Find, the citations and the result
 * list reach the article query. Moves and newly opened lists go through refresh(), which fills the
 * field controls, sets the navigator buttons and calls readArticleDetails; that answers through
 * the display overrides such as addAuthorTab() and showStatus(). listKind_ says which sort of list
 * the query holds and is set before the list opens. When opening fails, both queries are closed
 * and the controls are emptied without a refresh.
 */
#include "browser/MainWindow.h"
#include "browser/Citations.h"
#include "browser/FindCommand.h"
#include "browser/MainWindowAccess.h"
#include "browser/ResultListCommand.h"
#include "core/IssueDate.h"
#include "data/Query.h"
#include "widgets/Guard.h"
#include "widgets/HelpViewer.h"
#include "widgets/MessageBoxes.h"
#include "widgets/ProgramCursor.h"
#include "widgets/ScreenFit.h"
#include "widgets/WindowFont.h"
#include "widgets/WindowPlacement.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>

namespace vantry {

namespace {

// QStringLiteral works at compile time, so VANTRY_VERSION must expand to a quoted string.
const QString VersionText = QStringLiteral(VANTRY_VERSION);

} // namespace

MainWindow::MainWindow(OpenedCollection collection, QWidget* parent)
    : QWidget(parent), articles_(collection.articles.release()), keywords_(collection.keywords.release()),
      authors_(std::move(collection.authors)), programDir_(collection.programDir), databaseDir_(collection.databaseDir),
      settings_(collection.settings.value_or(Settings{})), settingsPresent_(collection.settings.has_value())
{
    // The constructor released both queries from the collection's ownership; as children they are
    // now deleted with the window.
    articles_->setParent(this);
    articles_->setObjectName(QStringLiteral("QArticle"));
    keywords_->setParent(this);
    keywords_->setObjectName(QStringLiteral("QKeyword"));
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("The Kalmora Article Index Database v") + VersionText);
    setFont(windowFont(8));
    // Fixed size: no maximise button; closing it ends the program.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Positions in this file, such as the status text's right edge at 472, are counted within this
    // fixed width.
    setFixedSize(492, 393);
    setAttribute(Qt::WA_AlwaysShowToolTips);

    buildToolBar();
    buildArticlePanel();
    buildPopupMenu();
    // Needs the tool bar, the status label and the popup menu, which it hands on to the features,
    // so the build calls come first.
    setUpFeatures(collection.textIndex);
    // Finds the controls by object name, so they must exist by now.
    setUpMainWindowAccess(this);
    if (collection.hiddenFields)
        for (const char* name : {"Label1", "ArticleIDtext", "Label2", "ArticleDirtext"})
            findChild<QWidget*>(QLatin1String(name))->setVisible(true);

    // Not refresh(): the details of the first article come with the collection and are replayed
    // below instead of being read here.
    showCurrentArticle();
    updateNavigator();
    if (collection.firstArticle)
        collection.firstArticle->replayOn(*this);

    // Centred; on a screen smaller than the window its title bar and tool bar stay on it.
    centreOnScreen(this);
    // Has to follow the centring, which puts a window taller than the screen partly above its top
    // edge: 393 pixels centred on 360 start at about -16.
    keepInsideScreen(this);
}

// The result list reads the article query, which as an older child would go first.
MainWindow::~MainWindow() { delete resultList_; }

void MainWindow::setUpFeatures(bool textIndex)
{
    find_ = new FindCommand(*this, this, toolBar_, sourceButton_, popupMenu_,
                            {databaseDir_, settings_, settingsPresent_});
    find_->offer(textIndex);
    // Created before the result list, which takes it as an argument. It keeps references to
    // authors_ and settings_, while FindCommand gets its own copy of the settings.
    citations_ = new Citations(*this, this, popupMenu_, authors_, settings_);
    connect(citations_, &Citations::currentCopied, this, [this] { showStatus(QStringLiteral("Citation copied")); });
    resultList_ = new ResultListCommand(*this, this, popupMenu_, statusLabel_, authors_, *citations_);
    // The two features need each other, so the citations get the result list's side afterwards, as
    // callbacks that look up resultList_ when called.
    citations_->setChosenRows([this] { return resultList_->chosenRows(); }, [this] { return resultList_->windowShown(); });
    connectGuarded(resultList_, &ResultListCommand::viewWanted, this, [this] { viewArticle(); });
}

void MainWindow::placeBeside(QWidget* window)
{
    const QRect frame = frameGeometry();
    // The last pixel row inside the tool bar, because a QRect built from two corners includes
    // both: a bar 40 high ends at row 39.
    const int toolBarBottom = toolBar_->mapToGlobal(QPoint(0, toolBar_->height() - 1)).y();
    const QRect titleAndToolBar(frame.topLeft(), QPoint(frame.right(), toolBarBottom));
    const QRect status(statusLabel_->mapToGlobal(QPoint()), statusLabel_->size());
    placeBesideWindow(window, this, {titleAndToolBar, status});
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // F1 on a highlighted item of the open menu shows that item's topic.
    if (watched == popupMenu_ && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        const QAction* item = popupMenu_->activeAction();
        const QString name = item ? item->objectName() : QString();
        // Each feature answers 0 for an item that is not its own, so the largest answer is the
        // owner's topic. No highlighted item also gives 0.
        const int context = name == QLatin1String("About1") ? 310
                            : name == QLatin1String("Help1") ? 320
                            : item ? std::max({find_->helpTopic(item), citations_->helpTopic(item), resultList_->helpTopic(item)})
                                   : 0;
        if (context == 0)
            return false;
        // Accepting the ShortcutOverride makes Qt deliver F1 as an ordinary key press rather than
        // a shortcut. Help opens on that second event, so one press shows it once.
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

void MainWindow::contextMenuEvent(QContextMenuEvent* event) { popupMenu_->popup(event->globalPos()); }

void MainWindow::navigate(NavigatorButton button)
{
    switch (button) {
    case NavigatorButton::First: articles_->first(); break;
    case NavigatorButton::Prior: articles_->prior(); break;
    case NavigatorButton::Next: articles_->next(); break;
    case NavigatorButton::Last: articles_->last(); break;
    // Moves nothing; the refresh() below reads the current row again.
    case NavigatorButton::Refresh: break;
    }
    refresh();
}

int MainWindow::currentRow() const { return articles_->currentIndex(); }

void MainWindow::moveTo(int row)
{
    articles_->moveToRow(row);
    refresh();
}

void MainWindow::showList(ListKind kind, const std::function<void(Query&)>& open, int row)
{
    // Set first because refresh() passes it to readArticleDetails and listeners to row changes ask
    // for it. It stays set when opening fails, so a caller has to check isOpen() as well.
    listKind_ = kind;
    try {
        open(*articles_);
        // Row 0 needs no move: the list stays where `open` left it.
        if (row > 0)
            articles_->moveToRow(row);
        refresh();
    } catch (const std::exception& e) {
        // Errors from opening, moving and refreshing all end here. The keywords belong to an
        // article that is no longer shown, so they are closed too.
        keywords_->close();
        showPlain(kindAndMessageOf(e));
        articles_->close();
        showClosedList();
        // The exception may have skipped the step that restores the cursor.
        setProgramCursor(CursorSetting::Default);
    }
}

void MainWindow::showClosedList()
{
    showCurrentArticle();
    updateNavigator();
}

void MainWindow::refresh()
{
    showCurrentArticle();
    updateNavigator();
    readArticleDetails(*articles_, *keywords_, authors_, listKind_, *this);
}

void MainWindow::updateNavigator()
{
    const bool open = articles_->isOpen();
    // The first two buttons lead towards the start and the last two towards the end; a closed list
    // disables all four.
    navigatorButtons_[0]->setEnabled(open && !articles_->bof());
    navigatorButtons_[1]->setEnabled(open && !articles_->bof());
    navigatorButtons_[2]->setEnabled(open && !articles_->eof());
    navigatorButtons_[3]->setEnabled(open && !articles_->eof());
}

void MainWindow::showCurrentArticle()
{
    const bool hasRow = articles_->isOpen() && articles_->currentIndex() >= 0;
    // Each field on its own: a row without one of them still shows all the others.
    const auto text = [&](const QString& field) {
        // Without a row the result is an empty string, so the same loop that fills the controls
        // also clears them.
        if (hasRow) {
            try {
                return articles_->fieldText(field);
            } catch (const std::exception&) {
                // The refresh reports a row that lacks what it needs.
            }
        }
        return QString();
    };
    for (const auto& [control, field] : fieldControls_) {
        if (auto* box = qobject_cast<QPlainTextEdit*>(control)) {
            box->document()->setPlainText(text(field));
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            edit->setText(text(field));
            // Setting the text leaves the cursor at its end, which would scroll a long title to
            // its last words.
            edit->setCursorPosition(0);
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            label->setText(text(field));
        }
    }
    // Stays empty when there is no row or the issue number can't be read, so the previous
    // article's month doesn't linger.
    QString monthYear;
    if (hasRow) {
        try {
            monthYear = issueMonthYear(articles_->fieldInt(QStringLiteral("Issue #")));
        } catch (const std::exception&) {
        }
    }
    monthYearEdit_->setText(monthYear);
    monthYearEdit_->setCursorPosition(0);
}

void MainWindow::showStatus(const QString& text)
{
    statusLabel_->setText(text);
    // Right-aligned: a longer text grows to the left.
    const int width = std::max(68, statusLabel_->fontMetrics().horizontalAdvance(text) + 4);
    // The right edge stays at 472: a text 96 wide gives width 100 and left 372, while a short one
    // keeps width 68 and left 404.
    statusLabel_->setGeometry(472 - width, 4, width, 16);
}

void MainWindow::showDiskLabels(bool disk)
{
    pageNumberLabel_->setText(disk ? QStringLiteral("File Size (KB):") : QStringLiteral("Page Number:"));
    summaryLabel_->setText(disk ? QStringLiteral("File Description:") : QStringLiteral("Article Summary:"));
    // The two captions differ in length, so the label is sized again after each change.
    summaryLabel_->adjustSize();
    placePageNumberLabel();
}

// The caption ends where its edit ends, however wide the system's font makes
// it, also before the first refresh (no article loaded).
void MainWindow::placePageNumberLabel()
{
    pageNumberLabel_->adjustSize();
    // A label 70 wide or less starts at 404; one 90 wide starts at 384, so that it ends at 474.
    pageNumberLabel_->move(std::min(404, 474 - pageNumberLabel_->width()), 44);
}

// The tab strip stays quiet while it is rebuilt: the refresh shows the first author itself.
void MainWindow::clearAuthorTabs()
{
    const QSignalBlocker blocker(authorTabs_);
    while (authorTabs_->count() > 0)
        authorTabs_->removeTab(0);
}

void MainWindow::addAuthorTab(const QString& name)
{
    // The first tab added to an empty strip becomes current and would signal a change.
    const QSignalBlocker blocker(authorTabs_);
    authorTabs_->addTab(name);
}

void MainWindow::showFirstAuthor(const QString& name, const QByteArray& biography)
{
    {
        const QSignalBlocker blocker(authorTabs_);
        // Blocked because the name and biography are already at hand, with no need for a tab
        // change to look them up.
        authorTabs_->setCurrentIndex(0);
    }
    authorNameEdit_->setText(name);
    authorNameEdit_->setCursorPosition(0);
    fillBiographyBox(biographyBox_, biography);
}

void MainWindow::showNoAuthor()
{
    authorNameEdit_->clear();
    biographyBox_->clear();
}

void MainWindow::showSelectedAuthor()
{
    const int tab = authorTabs_->currentIndex();
    // An empty strip gives -1. Tabs 0 to 2 stand for the fields Author 1 to Author 3, so tab 1
    // reads Author 2; the tabs must therefore be added in field order.
    if (tab < 0 || tab > 2)
        return;
    const qint32 id = articles_->fieldInt(QStringLiteral("Author %1").arg(tab + 1));
    authorNameEdit_->setText(authorNameOf(authors_, id));
    authorNameEdit_->setCursorPosition(0);
    fillBiographyBox(biographyBox_, authorEntryOf(authors_, id).bio);
}

void fillBiographyBox(QPlainTextEdit* box, const QByteArray& buffer)
{
    // Replacing the text shows the new one from its start; emptying the box first would lay it out twice.
    box->document()->setPlainText(biographyShownText(buffer));
}

void MainWindow::showMenuAtHelpButton()
{
    // Measured from the outer frame, title bar included: a frame at 200, 100 puts the menu at 350,
    // 150. Unlike popup() in contextMenuEvent(), exec() returns only when the menu has closed.
    const QPoint corner = frameGeometry().topLeft() + QPoint(150, 50);
    popupMenu_->exec(corner);
}

} // namespace vantry
