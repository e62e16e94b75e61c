// The main window's controls, laid out as designed.
#include "browser/MainWindow.h"
#include "data/Query.h"
#include "data/QueryTableModel.h"
#include "widgets/ButtonPictures.h"
#include "widgets/CaptionFit.h"
#include "widgets/Guard.h"
#include "widgets/HelpViewer.h"
#include "widgets/SplashWindow.h"
#include "widgets/WindowFont.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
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

// Shared by the navigator and the tool bar. Position and size are relative to parent. Such a
// button takes the focus neither by click nor by Tab, so the focus stays in the field where the
// user had it.
QToolButton* toolButton(QWidget* parent, const QString& name, const QString& caption, const QString& hint, int x, int y,
                        int w, int h)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->setText(caption); // the letter after '&' is the accelerator
    button->setToolTip(hint);
    button->setGeometry(x, y, w, h);
    return button;
}

// Plain text keeps a caption that looks like markup from being rendered as such. The label takes
// the size its text needs in the present font, so a caller that changes the font or wants a fixed
// field must set the geometry afterwards, as is done for the status line.
QLabel* addLabel(QWidget* parent, const QString& name, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->move(x, y);
    label->adjustSize();
    return label;
}

// Read-only rather than disabled: the text can still be selected and copied, but not changed.
QLineEdit* addEdit(QWidget* parent, const QString& name, int x, int y, int w, int h)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setGeometry(x, y, w, h);
    return edit;
}

} // namespace

// Makes toolBar_, sourceButton_ and the navigatorButtons_ entries. setUpFind puts its button on
// this bar and measures from Source, so it can run only after this.
void MainWindow::buildToolBar()
{
    toolBar_ = new QWidget(this);
    toolBar_->setObjectName(QStringLiteral("ToolBar"));
    toolBar_->setGeometry(0, 0, 492, 41);
    // Set on the bar, so the buttons inherit it instead of each being given a font.
    toolBar_->setFont(windowFont(9, true));

    auto* navigator = new QWidget(toolBar_);
    navigator->setObjectName(QStringLiteral("DBNavigator"));
    navigator->setGeometry(8, 8, 89, 25);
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
    // The widths add up to the navigator's 89 pixels: the buttons start at 0, 22, 44 and 66, and
    // the last one, a pixel wider, ends at 89.
    const int widths[] = {22, 22, 22, 23};
    int left = 0;
    for (int i = 0; i < 4; ++i) {
        auto* b = toolButton(navigator, QString::fromLatin1(buttons[i].name), QString(),
                             QString::fromLatin1(buttons[i].hint), left, 0, widths[i], 25);
        b->setIcon(buttonPicture(buttons[i].picture));
        // Holding Prior or Next down sends further clicks after 400 ms, then one every 100 ms,
        // about ten records a second. First and Last have no use for it, since a repeat would lead
        // to the same record.
        if (buttons[i].button == NavigatorButton::Prior || buttons[i].button == NavigatorButton::Next) {
            b->setAutoRepeat(true);
            b->setAutoRepeatDelay(400);
            b->setAutoRepeatInterval(100);
        }
        // A copy for the lambda to hold by value: the buttons table is local and gone by the time
        // of a click.
        const NavigatorButton which = buttons[i].button;
        connectGuarded(b, &QToolButton::clicked, this, [this, which] { navigate(which); });
        // The index follows the table above, from 0 for First to 3 for Last, so the two orders
        // must change together.
        navigatorButtons_[i] = b;
        left += widths[i];
    }

    // Designed gaps are 6 pixels within a pair and 16 between pairs: Query ends at 163 and Clear
    // starts at 169, Clear ends at 215 and View starts at 231. Source ends at 331, which leaves
    // the room from 337 up to Help at 429 for the Find button.
    auto* queryButton = toolButton(toolBar_, QStringLiteral("BtnQuery"), QStringLiteral("&Query"), QStringLiteral("Query"), 117, 8, 46, 25);
    auto* clearButton = toolButton(toolBar_, QStringLiteral("BtnClear"), QStringLiteral("&Clear"), QStringLiteral("Clear query"), 169, 8, 46, 25);
    auto* viewButton = toolButton(toolBar_, QStringLiteral("BtnView"), QStringLiteral("&View"), QStringLiteral("View article"), 231, 8, 46, 25);
    sourceButton_ = toolButton(toolBar_, QStringLiteral("BtnSource"), QStringLiteral("&Source"), QStringLiteral("Examine source code"), 283, 8, 48, 25);
    auto* helpButton = toolButton(toolBar_, QStringLiteral("HelpButton"), QString(), QStringLiteral("Help and About information for Vantry"), 429, 8, 25, 25);
    auto* closeButton = toolButton(toolBar_, QStringLiteral("BtnClose"), QString(), QStringLiteral("Exit"), 461, 8, 25, 25);
    // Comes after the captions and designed places are set, and before setUpFind reads where
    // Source ends. Help and Close carry pictures instead of captions and are not part of the row.
    fitButtonsInRow({queryButton, clearButton, viewButton, sourceButton_});
    helpButton->setIcon(buttonPicture(ButtonPicture::Help));
    closeButton->setIcon(buttonPicture(ButtonPicture::Exit));
    // View and Source need the settings file's reader and disks.
    viewButton->setVisible(settingsPresent_);
    sourceButton_->setVisible(settingsPresent_);

    connectGuarded(queryButton, &QToolButton::clicked, this, [this] { runQuery(); });
    connectGuarded(clearButton, &QToolButton::clicked, this, [this] { clearQuery(); });
    connectGuarded(viewButton, &QToolButton::clicked, this, [this] { viewArticle(); });
    connectGuarded(sourceButton_, &QToolButton::clicked, this, [this] { openSourceFiles(); });
    connectGuarded(helpButton, &QToolButton::clicked, this, [this] { showMenuAtHelpButton(); });
    connectGuarded(closeButton, &QToolButton::clicked, this, [this] { close(); });
}

// Builds everything below the tool bar: the article's fields, the author's part, the keyword grid
// and the author tabs. Coordinates from here on are relative to the inner box, which leaves 6
// pixels on each side of the panel: 492 - 12 = 480 wide and 352 - 12 = 340 high. keywords_ must
// exist already, because the grid's model is made on it.
void MainWindow::buildArticlePanel()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PanelArticle"));
    panel->setGeometry(0, 41, 492, 352);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    auto* box = new QWidget(panel);
    box->setObjectName(QStringLiteral("ScrollBox"));
    box->setGeometry(6, 6, 480, 340);

    addLabel(box, QStringLiteral("LabelTitle"), QStringLiteral("Title:"), 6, 6);
    QLineEdit* titleEdit = addEdit(box, QStringLiteral("EditTitle"), 6, 21, 468, 20);
    // Made without text, so the size it gets from addLabel is of no use; the geometry below gives
    // it a fixed field that ends at 472, and the right alignment keeps changing counts against
    // that edge.
    statusLabel_ = addLabel(box, QStringLiteral("StatusLabel"), QString(), 404, 6);
    statusLabel_->setFont(windowFont(8, true));
    statusLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusLabel_->setGeometry(404, 4, 68, 16);

    addLabel(box, QStringLiteral("LabelType"), QStringLiteral("Article Type:"), 6, 44);
    QLineEdit* typeEdit = addEdit(box, QStringLiteral("EditArticleType"), 6, 59, 100, 20);
    addLabel(box, QStringLiteral("LabelIssue"), QStringLiteral("Issue #"), 124, 44);
    QLineEdit* issueEdit = addEdit(box, QStringLiteral("EditIssue"), 124, 59, 50, 20);
    monthYearEdit_ = addEdit(box, QStringLiteral("EditIssueMonthYear"), 184, 59, 200, 20);
    pageNumberLabel_ = addLabel(box, QStringLiteral("LabelPageNumber"), QStringLiteral("Page Number:"), 404, 44);
    // Needs the label made just above. The caption starts at 404 unless it is wider than 70
    // pixels; then it moves left to end at 474, where its edit ends. A caption 90 pixels wide
    // starts at 384.
    placePageNumberLabel();
    QLineEdit* pageNumberEdit = addEdit(box, QStringLiteral("EditPageNumber"), 404, 59, 70, 20);

    summaryLabel_ = addLabel(box, QStringLiteral("LabelSummary"), QStringLiteral("Article Summary:"), 6, 82);
    auto* summaryBox = new QPlainTextEdit(box);
    summaryBox->setObjectName(QStringLiteral("EditSummary"));
    summaryBox->setReadOnly(true);
    summaryBox->setGeometry(6, 97, 468, 72);
    // A scroll bar that comes and goes would lay the text out twice on every move.
    summaryBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    QLabel* directoryCaption = addLabel(box, QStringLiteral("Label2"), QStringLiteral("Disk Files Directory:"), 203, 82);
    QLabel* directoryText = addLabel(box, QStringLiteral("ArticleDirtext"), QString(), 300, 82);
    // The fixed geometry replaces the size of an empty label; the width is settled below, once the
    // caption of the article's id has its place.
    directoryText->setGeometry(300, 82, 71, 17);
    directoryText->setStyleSheet(QStringLiteral("color: red"));
    QLabel* articleIdCaption = addLabel(box, QStringLiteral("Label1"), QStringLiteral("Article ID:"), 384, 82);
    articleIdCaption->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // Has to come before the directory text is placed, because that text's limit is this caption's
    // x() less 4 pixels.
    placeRightAligned(articleIdCaption, 441, 82);
    // The directory fills the room between its caption and the id's caption.
    placeAfterCaption(directoryCaption, directoryText, articleIdCaption->x() - 4);
    QLabel* articleIdText = addLabel(box, QStringLiteral("ArticleIDtext"), QString(), 446, 82);
    articleIdText->setGeometry(446, 82, 26, 15);
    articleIdText->setAlignment(Qt::AlignRight | Qt::AlignTop);
    articleIdText->setStyleSheet(QStringLiteral("color: red"));
    // Shown by the start-up switch only.
    for (QLabel* hidden : {directoryCaption, directoryText, articleIdCaption, articleIdText})
        hidden->setVisible(false);
    // Pairs each control with the name of the article field it stands for. The names are those of
    // the query's fields, spaces and "#" included, and a change in one place must be made in the
    // other. The month and year and the author's controls are not in this table and are kept in
    // members of their own.
    fieldControls_ = {{titleEdit, QStringLiteral("Title")},          {typeEdit, QStringLiteral("Article Type")},
                      {issueEdit, QStringLiteral("Issue #")},        {pageNumberEdit, QStringLiteral("Page Number")},
                      {summaryBox, QStringLiteral("Summary")},       {directoryText, QStringLiteral("Directory")},
                      {articleIdText, QStringLiteral("Article ID")}};

    auto* bevel = new QFrame(box);
    bevel->setObjectName(QStringLiteral("BevelAuthor"));
    bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    bevel->setGeometry(0, 172, 480, 3);

    addLabel(box, QStringLiteral("LabelAuthor"), QStringLiteral("Author:"), 8, 184);
    authorNameEdit_ = addEdit(box, QStringLiteral("EditAuthorName"), 8, 200, 300, 20);
    biographyBox_ = new QPlainTextEdit(box);
    biographyBox_->setObjectName(QStringLiteral("MemoBioEmail"));
    biographyBox_->setReadOnly(true);
    biographyBox_->setGeometry(8, 228, 300, 86);
    // Always on for the same reason as the summary's: the text keeps one width and is not laid out
    // again when a bar appears.
    biographyBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* keywordGrid = new QTableView(box);
    keywordGrid->setObjectName(QStringLiteral("DBGrid1"));
    keywordGrid->setGeometry(318, 179, 155, 138);
    // The grid shows only the Keyword column of keywords_. A view does not own its model, so the
    // window is made the model's parent and deletes it.
    keywordGrid->setModel(new QueryTableModel(keywords_, {QStringLiteral("Keyword")}, this));
    keywordGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    keywordGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    keywordGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    keywordGrid->verticalHeader()->setVisible(false);
    // Row height follows the grid's font, with 4 pixels to spare: a font 13 pixels high gives rows
    // of 17. The rows have no header to show, but its section size still sets their height.
    keywordGrid->verticalHeader()->setDefaultSectionSize(keywordGrid->fontMetrics().height() + 4);
    keywordGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // With a single column this makes the keywords fill the grid's whole width.
    keywordGrid->horizontalHeader()->setStretchLastSection(true);
    keywordGrid->setShowGrid(true);
    keywordGrid->setWordWrap(false);

    authorTabs_ = new QTabBar(box);
    authorTabs_->setObjectName(QStringLiteral("TabSetAuthor"));
    // The tabs hang below the author's fields, at the foot of the box: 318 + 22 = 340, its full
    // height.
    authorTabs_->setShape(QTabBar::RoundedSouth);
    authorTabs_->setFont(windowFont(9));
    authorTabs_->setGeometry(0, 318, 480, 22);
    authorTabs_->setExpanding(false);
    authorTabs_->setDrawBase(true);
    // Captions to start with, one for each of the three author fields an article has;
    // showArticleDetails takes them away and puts the authors' names in their place.
    for (const char* caption : {"First Author", "Second Author", "Third Author"})
        authorTabs_->addTab(QString::fromLatin1(caption));
    // Connected after the tabs are added: the first addTab makes that tab current and emits
    // currentChanged, which would otherwise call showSelectedAuthor while the window is still
    // being built.
    connectGuarded(authorTabs_, &QTabBar::currentChanged, this, [this](int) { showSelectedAuthor(); });
}

// Makes the menu with its first two items. setUpFind, setUpCitations and setUpResultList append
// theirs to popupMenu_, so this must run before them, and the order of those calls is the order of
// the items.
void MainWindow::buildPopupMenu()
{
    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* about = popupMenu_->addAction(QStringLiteral("&About Vantry"));
    about->setObjectName(QStringLiteral("About1"));
    connectGuarded(about, &QAction::triggered, this, [] { showAboutSplash(); });
    QAction* help = popupMenu_->addAction(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    help->setShortcut(QKeySequence(Qt::Key_F1));
    help->setShortcutContext(Qt::WindowShortcut);
    addAction(help); // F1 serves the whole window without the menu being open
    connectGuarded(help, &QAction::triggered, this, [] { showHelp(20); });
    // The menu's events pass through the window's eventFilter before the menu itself handles them.
    popupMenu_->installEventFilter(this);
}

} // namespace vantry
