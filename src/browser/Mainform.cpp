/*
 * Builds the article index's main window in code and steps it through the rows of one article
 * query. The constructor creates both queries, lays out the widgets, then runs FormCreate, which
 * loads settings and authors and opens the article query. From then on a navigator click moves
 * QArticle. Its currentRowChanged signal refills the fields and button states, and navigate ends
 * with DBNavigatorClick, which brings the keywords, status text and author tabs into step. The
 * queries have to exist before the widgets, because the keyword grid's model is built on QKeyword.
 */
#include "browser/Mainform.h"
#include "app/LeftoverRemoval.h"
#include "app/ProgramValues.h"
#include "app/Settings.h"
#include "app/SplashFm.h"
#include "browser/ButtonPictures.h"
#include "browser/IssueDate.h"
#include "data/Query.h"
#include "data/QueryTableModel.h"
#include "data/Statements.h"
#include "platform/Guard.h"
#include "platform/HelpViewer.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>

namespace vantry {

namespace {

// Appended to the window title in FormCreate, directly after the "v".
const QString VersionText = QStringLiteral("1.20");

// The style hint lets Qt choose another sans-serif font where the named one is not installed.
QFont windowFont(int points, bool bold = false)
{
    QFont font(QStringLiteral("MS Sans Serif"), points);
    font.setStyleHint(QFont::SansSerif);
    font.setBold(bold);
    return font;
}

// Makes one button at a fixed place inside its parent, which then owns it. Buttons that show a
// picture pass an empty caption and get their icon from the caller.
QToolButton* toolButton(QWidget* parent, const QString& name, const QString& caption, const QString& hint, int x, int y,
                        int w, int h)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    // A click must not take the keyboard focus away from the field the user is in.
    button->setFocusPolicy(Qt::NoFocus);
    button->setText(caption); // the letter after '&' is the accelerator
    button->setToolTip(hint);
    button->setGeometry(x, y, w, h);
    return button;
}

} // namespace

// Order matters here: queries first, then widgets, then the signal connection, and FormCreate
// last, since it opens the query and writes to nearly everything built before it.
TFormMain::TFormMain(const QStringList& arguments, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormMain"));
    setFont(windowFont(8));
    // The size matches the children: the tool bar takes the top 41 pixels and the article panel
    // the other 352, which makes 393.
    setFixedSize(492, 393);
    setAttribute(Qt::WA_AlwaysShowToolTips);

    QArticle = new Query(this);
    QArticle->setObjectName(QStringLiteral("QArticle"));
    // Computed from the row's issue number instead of being read from the table.
    // showCurrentArticle asks for it by this name like any other field.
    QArticle->addCalculatedField(QStringLiteral("Issue Month Year"), [](const Query& q) {
        return QVariant(issueMonthYear(q.fieldInt(QStringLiteral("Issue #"))));
    });
    QKeyword = new Query(this);
    QKeyword->setObjectName(QStringLiteral("QKeyword"));

    buildToolBar();
    buildArticlePanel();
    buildPopupMenu();

    // Connected before FormCreate opens the query, so that row changes during the first open
    // already reach the fields and buttons.
    connect(QArticle, &Query::currentRowChanged, this, [this] {
        showCurrentArticle();
        updateNavigator();
    });
    // Nothing is open yet, so this blanks the fields and the next call disables all four navigator
    // buttons.
    showCurrentArticle();
    updateNavigator();

    // Centres the window in the area left free by task bars. With the free area's centre at (960,
    // 520) and the window's own centre at (245, 196), the top left corner goes to (715, 324).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Whatever escapes creation goes to the default error report; the window exists all the same.
    guarded([&] { FormCreate(arguments); });
}

// Nothing is freed by hand: the queries, the keyword model and the widgets were created with this
// window or one of its children as parent, and Qt deletes them with it.
TFormMain::~TFormMain() = default;

// Runs once, at the end of the constructor. An exception from the settings or author steps leaves
// through guarded, and the article query then stays unopened. One from the open or the first
// refresh is handled here and recorded in startFailed_.
void TFormMain::FormCreate(const QStringList& arguments)
{
    ProgramValues& values = programValues();
    setWindowTitle(QStringLiteral("The Kalmora Article Index Database v") + VersionText);

    // View and Source stay hidden, as buildToolBar left them, unless a settings file is found in
    // the program directory.
    if (settingsFilePresent(values.programDir)) {
        ReadSettings(values.programDir);
        removeLeftoverAtStartup(values.programDir);
        BtnView->setVisible(true);
        BtnSource->setVisible(true);
    }

    // Reset before the first refresh, because DBNavigatorClick chooses between the "Article" and
    // "Query Match" status texts by this flag.
    values.queryActive = false;
    authorList_.clear();

    // The four labels are filled on every row change whether visible or not, so making them
    // visible is all that is needed. The comparison is exact and looks at the first argument
    // alone.
    if (!arguments.isEmpty() && arguments.first() == QLatin1String("$QWKZ")) {
        Label1->setVisible(true);
        ArticleIDtext->setVisible(true);
        Label2->setVisible(true);
        ArticleDirtext->setVisible(true);
    }

    // Has to come before the refresh below, which captions the author tabs with names looked up in
    // this list.
    LoadAuthorDirectory(authorList_, values.databaseDir); // a failure ends creation here

    QArticle->setDatabaseDir(values.databaseDir);
    QKeyword->setDatabaseDir(values.databaseDir);
    QArticle->setSql(allArticlesStatementOneLine());
    // Covers the refresh as well as the open: a failure in either one shows the error box and
    // marks the start as failed.
    try {
        QArticle->open();
        DBNavigatorClick(NavigatorButton::Refresh);
    } catch (const std::exception& e) {
        showErrorBox(kindAndMessageOf(e));
        startFailed_ = true;
        // Puts the window above the top of the screen, keeping its horizontal position.
        move(x(), -1000);
    }
}

// Creates the navigator and the command buttons. Each click goes through connectGuarded, with a
// lambda that calls the matching handler.
void TFormMain::buildToolBar()
{
    ToolBar = new QWidget(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setGeometry(0, 0, 492, 41);
    ToolBar->setFont(windowFont(9, true));

    DBNavigator = new QWidget(ToolBar);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    DBNavigator->setGeometry(8, 8, 89, 25);
    // The order of this table fixes the indexes in navigatorButtons_, which updateNavigator relies
    // on: 0 First, 1 Prior, 2 Next, 3 Last.
    const struct {
        NavigatorButton button;
        ButtonPicture picture;
        const char* name;
        const char* hint;
    } buttons[] = {
        {NavigatorButton::First, ButtonPicture::First, "First", "First record"},
        {NavigatorButton::Prior, ButtonPicture::Prior, "Prior", "Prior record"},
        {NavigatorButton::Next, ButtonPicture::Next, "Next", "Next record"},
        {NavigatorButton::Last, ButtonPicture::Last, "Last", "Last record"},
    };
    // The widths add up to 89, the width of DBNavigator, with the spare pixel on the last button.
    // The buttons therefore start at 0, 22, 44 and 66.
    const int widths[] = {22, 22, 22, 23};
    int left = 0;
    for (int i = 0; i < 4; ++i) {
        auto* b = toolButton(DBNavigator, QString::fromLatin1(buttons[i].name), QString(),
                             QString::fromLatin1(buttons[i].hint), left, 0, widths[i], 25);
        b->setIcon(buttonPicture(buttons[i].picture));
        // Holding Prior or Next down keeps stepping: after 400 ms it clicks again every 100 ms.
        // First and Last gain nothing from repeating.
        if (buttons[i].button == NavigatorButton::Prior || buttons[i].button == NavigatorButton::Next) {
            b->setAutoRepeat(true);
            b->setAutoRepeatDelay(400);
            b->setAutoRepeatInterval(100);
        }
        // Copied out of the table so that the lambda holds its own value; the table is gone when
        // this function returns, long before a click.
        const NavigatorButton which = buttons[i].button;
        connectGuarded(b, &QToolButton::clicked, this, [this, which] { navigate(which); });
        navigatorButtons_[i] = b;
        left += widths[i];
    }

    BtnQuery = toolButton(ToolBar, QStringLiteral("BtnQuery"), QStringLiteral("&Query"), QStringLiteral("Query"), 117, 8, 46, 25);
    BtnClear = toolButton(ToolBar, QStringLiteral("BtnClear"), QStringLiteral("&Clear"), QStringLiteral("Clear query"), 169, 8, 46, 25);
    BtnView = toolButton(ToolBar, QStringLiteral("BtnView"), QStringLiteral("&View"), QStringLiteral("View article"), 231, 8, 46, 25);
    BtnSource = toolButton(ToolBar, QStringLiteral("BtnSource"), QStringLiteral("&Source"), QStringLiteral("Examine source code"), 283, 8, 48, 25);
    HelpButton = toolButton(ToolBar, QStringLiteral("HelpButton"), QString(), QStringLiteral("Help and About information for Vantry"), 429, 8, 25, 25);
    BtnClose = toolButton(ToolBar, QStringLiteral("BtnClose"), QString(), QStringLiteral("Exit"), 461, 8, 25, 25);
    HelpButton->setIcon(buttonPicture(ButtonPicture::Help));
    BtnClose->setIcon(buttonPicture(ButtonPicture::Exit));
    // FormCreate shows these two again once it has found the settings file.
    BtnView->setVisible(false);
    BtnSource->setVisible(false);

    connectGuarded(BtnQuery, &QToolButton::clicked, this, [this] { BtnQueryClick(); });
    connectGuarded(BtnClear, &QToolButton::clicked, this, [this] { BtnClearClick(); });
    connectGuarded(BtnView, &QToolButton::clicked, this, [this] { BtnViewClick(); });
    connectGuarded(BtnSource, &QToolButton::clicked, this, [this] { BtnSourceClick(); });
    connectGuarded(HelpButton, &QToolButton::clicked, this, [this] { HelpButtonClick(); });
    connectGuarded(BtnClose, &QToolButton::clicked, this, [this] { BtnCloseClick(); });
}

// Callers that need a fixed box or right alignment set the geometry again afterwards, since
// adjustSize fits the label to its text at this moment.
QLabel* TFormMain::addLabel(QWidget* parent, const QString& name, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Database text goes into some of these labels, and Qt would otherwise render anything that
    // looks like markup as rich text.
    label->setTextFormat(Qt::PlainText);
    label->move(x, y);
    label->adjustSize();
    return label;
}

// Read-only, so text can be selected and copied but not edited.
QLineEdit* TFormMain::addEdit(QWidget* parent, const QString& name, int x, int y, int w, int h)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setGeometry(x, y, w, h);
    return edit;
}

// Lays out the fields at fixed positions inside ScrollBox, whose 6-pixel margin on each side fills
// the 492 by 352 panel. Captions that no other method changes are not kept in members.
void TFormMain::buildArticlePanel()
{
    PanelArticle = new QFrame(this);
    PanelArticle->setObjectName(QStringLiteral("PanelArticle"));
    PanelArticle->setGeometry(0, 41, 492, 352);
    PanelArticle->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    ScrollBox = new QWidget(PanelArticle);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setGeometry(6, 6, 480, 340);
    QWidget* box = ScrollBox;

    addLabel(box, QStringLiteral("LabelTitle"), QStringLiteral("Title:"), 6, 6);
    EditTitle = addEdit(box, QStringLiteral("EditTitle"), 6, 21, 468, 20);
    StatusLabel = addLabel(box, QStringLiteral("StatusLabel"), QString(), 404, 6);
    StatusLabel->setFont(windowFont(8, true));
    StatusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Replaces the size fitted to the empty text. The right edge is 404 + 68 = 472, the edge
    // setStatusText keeps when it widens the label.
    StatusLabel->setGeometry(404, 4, 68, 16);

    addLabel(box, QStringLiteral("LabelType"), QStringLiteral("Article Type:"), 6, 44);
    EditArticleType = addEdit(box, QStringLiteral("EditArticleType"), 6, 59, 100, 20);
    addLabel(box, QStringLiteral("LabelIssue"), QStringLiteral("Issue #"), 124, 44);
    EditIssue = addEdit(box, QStringLiteral("EditIssue"), 124, 59, 50, 20);
    EditIssueMonthYear = addEdit(box, QStringLiteral("EditIssueMonthYear"), 184, 59, 200, 20);
    LabelPageNumber = addLabel(box, QStringLiteral("LabelPageNumber"), QStringLiteral("Page Number:"), 404, 44);
    EditPageNumber = addEdit(box, QStringLiteral("EditPageNumber"), 404, 59, 70, 20);

    LabelSummary = addLabel(box, QStringLiteral("LabelSummary"), QStringLiteral("Article Summary:"), 6, 82);
    EditSummary = new QPlainTextEdit(box);
    EditSummary->setObjectName(QStringLiteral("EditSummary"));
    EditSummary->setReadOnly(true);
    EditSummary->setGeometry(6, 97, 468, 72);
    // A scroll bar that comes and goes would lay the text out twice on every move.
    EditSummary->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    Label2 = addLabel(box, QStringLiteral("Label2"), QStringLiteral("Disk Files Directory:"), 203, 82);
    ArticleDirtext = addLabel(box, QStringLiteral("ArticleDirtext"), QString(), 300, 82);
    ArticleDirtext->setGeometry(300, 82, 71, 17);
    ArticleDirtext->setStyleSheet(QStringLiteral("color: red"));
    Label1 = addLabel(box, QStringLiteral("Label1"), QStringLiteral("Article ID:"), 384, 82);
    Label1->setGeometry(384, 82, 57, 14);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignTop);
    ArticleIDtext = addLabel(box, QStringLiteral("ArticleIDtext"), QString(), 446, 82);
    ArticleIDtext->setGeometry(446, 82, 26, 15);
    ArticleIDtext->setAlignment(Qt::AlignRight | Qt::AlignTop);
    ArticleIDtext->setStyleSheet(QStringLiteral("color: red"));
    // Hidden until FormCreate shows them; showCurrentArticle fills the two value labels in either
    // case.
    for (QWidget* hidden : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(ArticleDirtext),
                            static_cast<QWidget*>(Label1), static_cast<QWidget*>(ArticleIDtext)})
        hidden->setVisible(false);

    auto* bevel = new QFrame(box);
    bevel->setObjectName(QStringLiteral("BevelAuthor"));
    bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    bevel->setGeometry(0, 172, 480, 3);

    addLabel(box, QStringLiteral("LabelAuthor"), QStringLiteral("Author:"), 8, 184);
    EditAuthorName = addEdit(box, QStringLiteral("EditAuthorName"), 8, 200, 300, 20);
    MemoBioEmail = new QPlainTextEdit(box);
    MemoBioEmail->setObjectName(QStringLiteral("MemoBioEmail"));
    MemoBioEmail->setReadOnly(true);
    MemoBioEmail->setGeometry(8, 228, 300, 86);
    MemoBioEmail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    DBGrid1 = new QTableView(box);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setGeometry(318, 179, 155, 138);
    // Shows the Keyword column of whatever QKeyword currently holds. The model stays attached
    // while DBNavigatorClick closes and reopens that query for each article.
    keywordModel_ = new QueryTableModel(QKeyword, {QStringLiteral("Keyword")}, this);
    DBGrid1->setModel(keywordModel_);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setVisible(false);
    // Row height follows the font in use, with 4 pixels to spare.
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setShowGrid(true);
    DBGrid1->setWordWrap(false);

    TabSetAuthor = new QTabBar(box);
    TabSetAuthor->setObjectName(QStringLiteral("TabSetAuthor"));
    TabSetAuthor->setShape(QTabBar::RoundedSouth);
    TabSetAuthor->setFont(windowFont(9));
    TabSetAuthor->setGeometry(0, 318, 480, 22);
    TabSetAuthor->setExpanding(false);
    TabSetAuthor->setDrawBase(true);
    // Starting captions only. The first refresh removes them and adds one tab per author of the
    // article.
    for (const char* caption : {"First Author", "Second Author", "Third Author"})
        TabSetAuthor->addTab(QString::fromLatin1(caption));
    // Connected after the tabs are added, because adding the first one makes it current and would
    // call TabSetAuthorClick while no article is open.
    connectGuarded(TabSetAuthor, &QTabBar::currentChanged, this, [this](int) { TabSetAuthorClick(); });
}

// One menu serves both the Help button and a right click on the window.
void TFormMain::buildPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    About1 = PopupMenu1->addAction(QStringLiteral("&About Vantry"));
    About1->setObjectName(QStringLiteral("About1"));
    connectGuarded(About1, &QAction::triggered, this, [] { ShowSplash(); });
    Help1 = PopupMenu1->addAction(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    Help1->setShortcut(QKeySequence(Qt::Key_F1));
    Help1->setShortcutContext(Qt::WindowShortcut);
    addAction(Help1); // F1 serves the whole window without the menu being open
    connectGuarded(Help1, &QAction::triggered, this, [this] { Help1Click(); });
    // Lets eventFilter see F1 before the menu handles it.
    PopupMenu1->installEventFilter(this);
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    // F1 on a highlighted item of the open menu shows that item's topic.
    if (watched == PopupMenu1 && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        // Null when no item is highlighted. The context is then 0 and the key takes its normal
        // course.
        const QAction* item = PopupMenu1->activeAction();
        const int context = item == About1 ? 310 : item == Help1 ? 320 : 0;
        if (context == 0)
            return false;
        // Accepting the ShortcutOverride makes Qt deliver F1 as an ordinary key press instead of
        // firing the window-wide Help1 shortcut. The help is opened on that key press, so one F1
        // opens it once.
        event->accept();
        if (event->type() == QEvent::KeyPress) {
            // The menu closes before the help topic is shown. The topic number is captured by
            // value and does not depend on the menu's state.
            PopupMenu1->close();
            guarded([context] { showHelp(context); });
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The signal follows the base handler, so listeners run after the event has had its default
// treatment.
void TFormMain::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    emit closed();
}

// popup returns at once, whereas HelpButtonClick uses exec and waits for the menu to close.
void TFormMain::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu1->popup(event->globalPos());
}

// Moves the query, then refreshes what depends on the row. Refresh moves nothing and only redoes
// the dependent parts.
void TFormMain::navigate(NavigatorButton button)
{
    switch (button) {
    case NavigatorButton::First: QArticle->first(); break;
    case NavigatorButton::Prior: QArticle->prior(); break;
    case NavigatorButton::Next: QArticle->next(); break;
    case NavigatorButton::Last: QArticle->last(); break;
    case NavigatorButton::Refresh: break;
    }
    // Also called through currentRowChanged; repeating it here keeps the buttons right when a move
    // raises no such signal.
    updateNavigator();
    DBNavigatorClick(button);
}

// First and Prior are disabled at the start of the result, Next and Last at its end, and all four
// while the query is closed.
void TFormMain::updateNavigator()
{
    const bool open = QArticle->isOpen();
    navigatorButtons_[0]->setEnabled(open && !QArticle->bof());
    navigatorButtons_[1]->setEnabled(open && !QArticle->bof());
    navigatorButtons_[2]->setEnabled(open && !QArticle->eof());
    navigatorButtons_[3]->setEnabled(open && !QArticle->eof());
}

// Fills each control from the current row, or blanks it when the query is closed or has no row. A
// field that cannot be read is left blank too.
void TFormMain::showCurrentArticle()
{
    const bool hasRow = QArticle->isOpen() && QArticle->currentIndex() >= 0;
    // Each field on its own: a row without one of them still shows all the others.
    auto show = [&](auto* control, const char* field) {
        QString text;
        if (hasRow) {
            try {
                text = QArticle->fieldText(QString::fromLatin1(field));
            } catch (const std::exception&) {
                // The refresh reports a row that lacks what it needs.
            }
        }
        // Chosen at compile time because the control types differ: QPlainTextEdit has no setText,
        // and the labels and line edits have no document.
        if constexpr (std::is_same_v<decltype(control), QPlainTextEdit*>)
            control->document()->setPlainText(text);
        else
            control->setText(text);
    };
    show(EditTitle, "Title");
    show(EditArticleType, "Article Type");
    show(EditIssue, "Issue #");
    show(EditIssueMonthYear, "Issue Month Year");
    show(EditPageNumber, "Page Number");
    show(EditSummary, "Summary");
    show(ArticleDirtext, "Directory");
    show(ArticleIDtext, "Article ID");
    // setText leaves the cursor at the end, which would scroll a long title to its last words.
    // Position 0 shows the beginning.
    for (QLineEdit* edit : {EditTitle, EditArticleType, EditIssue, EditIssueMonthYear, EditPageNumber})
        edit->setCursorPosition(0);
}

// Keeps the right edge at 472. A text 50 pixels wide gets the minimum width of 68 and starts at
// 404; one 100 pixels wide gets 104 and starts at 368.
void TFormMain::setStatusText(const QString& text)
{
    StatusLabel->setText(text);
    // Right-aligned: a longer text grows to the left.
    const int width = std::max(68, StatusLabel->fontMetrics().horizontalAdvance(text) + 4);
    StatusLabel->setGeometry(472 - width, 4, width, 16);
}

// Opens the menu 150 pixels right of and 50 below the corner of the window frame, title bar
// included.
void TFormMain::HelpButtonClick()
{
    const QPoint corner = frameGeometry().topLeft() + QPoint(150, 50);
    PopupMenu1->exec(corner);
}

void TFormMain::BtnCloseClick() { close(); }

} // namespace vantry
