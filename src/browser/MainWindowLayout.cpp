// The main window's controls, laid out as designed.
#include "browser/MainWindow.h"
#include "widgets/SplashWindow.h"
#include "widgets/ButtonPictures.h"
#include "widgets/CaptionFit.h"
#include "widgets/WindowFont.h"
#include "data/Query.h"
#include "data/QueryTableModel.h"
#include "widgets/Guard.h"
#include "widgets/HelpViewer.h"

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

} // namespace

void MainWindow::buildToolBar()
{
    toolBar_ = new QWidget(this);
    toolBar_->setObjectName(QStringLiteral("ToolBar"));
    toolBar_->setGeometry(0, 0, 492, 41);
    toolBar_->setFont(windowFont(9, true));

    navigator_ = new QWidget(toolBar_);
    navigator_->setObjectName(QStringLiteral("DBNavigator"));
    navigator_->setGeometry(8, 8, 89, 25);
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
    const int widths[] = {22, 22, 22, 23};
    int left = 0;
    for (int i = 0; i < 4; ++i) {
        auto* b = toolButton(navigator_, QString::fromLatin1(buttons[i].name), QString(),
                             QString::fromLatin1(buttons[i].hint), left, 0, widths[i], 25);
        b->setIcon(buttonPicture(buttons[i].picture));
        if (buttons[i].button == NavigatorButton::Prior || buttons[i].button == NavigatorButton::Next) {
            b->setAutoRepeat(true);
            b->setAutoRepeatDelay(400);
            b->setAutoRepeatInterval(100);
        }
        const NavigatorButton which = buttons[i].button;
        connectGuarded(b, &QToolButton::clicked, this, [this, which] { navigate(which); });
        navigatorButtons_[i] = b;
        left += widths[i];
    }

    queryButton_ = toolButton(toolBar_, QStringLiteral("BtnQuery"), QStringLiteral("&Query"), QStringLiteral("Query"), 117, 8, 46, 25);
    clearButton_ = toolButton(toolBar_, QStringLiteral("BtnClear"), QStringLiteral("&Clear"), QStringLiteral("Clear query"), 169, 8, 46, 25);
    viewButton_ = toolButton(toolBar_, QStringLiteral("BtnView"), QStringLiteral("&View"), QStringLiteral("View article"), 231, 8, 46, 25);
    sourceButton_ = toolButton(toolBar_, QStringLiteral("BtnSource"), QStringLiteral("&Source"), QStringLiteral("Examine source code"), 283, 8, 48, 25);
    helpButton_ = toolButton(toolBar_, QStringLiteral("HelpButton"), QString(), QStringLiteral("Help and About information for Vantry"), 429, 8, 25, 25);
    closeButton_ = toolButton(toolBar_, QStringLiteral("BtnClose"), QString(), QStringLiteral("Exit"), 461, 8, 25, 25);
    fitButtonsInRow({queryButton_, clearButton_, viewButton_, sourceButton_});
    helpButton_->setIcon(buttonPicture(ButtonPicture::Help));
    closeButton_->setIcon(buttonPicture(ButtonPicture::Exit));
    viewButton_->setVisible(false);
    sourceButton_->setVisible(false);

    connectGuarded(queryButton_, &QToolButton::clicked, this, [this] { BtnQueryClick(); });
    connectGuarded(clearButton_, &QToolButton::clicked, this, [this] { BtnClearClick(); });
    connectGuarded(viewButton_, &QToolButton::clicked, this, [this] { BtnViewClick(); });
    connectGuarded(sourceButton_, &QToolButton::clicked, this, [this] { BtnSourceClick(); });
    connectGuarded(helpButton_, &QToolButton::clicked, this, [this] { HelpButtonClick(); });
    connectGuarded(closeButton_, &QToolButton::clicked, this, [this] { BtnCloseClick(); });
}

QLabel* MainWindow::addLabel(QWidget* parent, const QString& name, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->move(x, y);
    label->adjustSize();
    return label;
}

QLineEdit* MainWindow::addEdit(QWidget* parent, const QString& name, int x, int y, int w, int h)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setGeometry(x, y, w, h);
    return edit;
}

void MainWindow::buildArticlePanel()
{
    articlePanel_ = new QFrame(this);
    articlePanel_->setObjectName(QStringLiteral("PanelArticle"));
    articlePanel_->setGeometry(0, 41, 492, 352);
    articlePanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    scrollBox_ = new QWidget(articlePanel_);
    scrollBox_->setObjectName(QStringLiteral("ScrollBox"));
    scrollBox_->setGeometry(6, 6, 480, 340);
    QWidget* box = scrollBox_;

    addLabel(box, QStringLiteral("LabelTitle"), QStringLiteral("Title:"), 6, 6);
    titleEdit_ = addEdit(box, QStringLiteral("EditTitle"), 6, 21, 468, 20);
    statusLabel_ = addLabel(box, QStringLiteral("StatusLabel"), QString(), 404, 6);
    statusLabel_->setFont(windowFont(8, true));
    statusLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusLabel_->setGeometry(404, 4, 68, 16);

    addLabel(box, QStringLiteral("LabelType"), QStringLiteral("Article Type:"), 6, 44);
    typeEdit_ = addEdit(box, QStringLiteral("EditArticleType"), 6, 59, 100, 20);
    addLabel(box, QStringLiteral("LabelIssue"), QStringLiteral("Issue #"), 124, 44);
    issueEdit_ = addEdit(box, QStringLiteral("EditIssue"), 124, 59, 50, 20);
    monthYearEdit_ = addEdit(box, QStringLiteral("EditIssueMonthYear"), 184, 59, 200, 20);
    pageNumberLabel_ = addLabel(box, QStringLiteral("LabelPageNumber"), QStringLiteral("Page Number:"), 404, 44);
    placePageNumberLabel();
    pageNumberEdit_ = addEdit(box, QStringLiteral("EditPageNumber"), 404, 59, 70, 20);

    summaryLabel_ = addLabel(box, QStringLiteral("LabelSummary"), QStringLiteral("Article Summary:"), 6, 82);
    summaryBox_ = new QPlainTextEdit(box);
    summaryBox_->setObjectName(QStringLiteral("EditSummary"));
    summaryBox_->setReadOnly(true);
    summaryBox_->setGeometry(6, 97, 468, 72);
    // A scroll bar that comes and goes would lay the text out twice on every move.
    summaryBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    directoryCaption_ = addLabel(box, QStringLiteral("Label2"), QStringLiteral("Disk Files Directory:"), 203, 82);
    directoryText_ = addLabel(box, QStringLiteral("ArticleDirtext"), QString(), 300, 82);
    directoryText_->setGeometry(300, 82, 71, 17);
    directoryText_->setStyleSheet(QStringLiteral("color: red"));
    articleIdCaption_ = addLabel(box, QStringLiteral("Label1"), QStringLiteral("Article ID:"), 384, 82);
    articleIdCaption_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    placeRightAligned(articleIdCaption_, 441, 82);
    // The directory fills the room between its caption and the id's caption.
    placeAfterCaption(directoryCaption_, directoryText_, articleIdCaption_->x() - 4);
    articleIdText_ = addLabel(box, QStringLiteral("ArticleIDtext"), QString(), 446, 82);
    articleIdText_->setGeometry(446, 82, 26, 15);
    articleIdText_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    articleIdText_->setStyleSheet(QStringLiteral("color: red"));
    for (QWidget* hidden : {static_cast<QWidget*>(directoryCaption_), static_cast<QWidget*>(directoryText_),
                            static_cast<QWidget*>(articleIdCaption_), static_cast<QWidget*>(articleIdText_)})
        hidden->setVisible(false);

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
    biographyBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    keywordGrid_ = new QTableView(box);
    keywordGrid_->setObjectName(QStringLiteral("DBGrid1"));
    keywordGrid_->setGeometry(318, 179, 155, 138);
    keywordModel_ = new QueryTableModel(keywordQuery_, {QStringLiteral("Keyword")}, this);
    keywordGrid_->setModel(keywordModel_);
    keywordGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    keywordGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    keywordGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    keywordGrid_->verticalHeader()->setVisible(false);
    keywordGrid_->verticalHeader()->setDefaultSectionSize(keywordGrid_->fontMetrics().height() + 4);
    keywordGrid_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    keywordGrid_->horizontalHeader()->setStretchLastSection(true);
    keywordGrid_->setShowGrid(true);
    keywordGrid_->setWordWrap(false);

    authorTabs_ = new QTabBar(box);
    authorTabs_->setObjectName(QStringLiteral("TabSetAuthor"));
    authorTabs_->setShape(QTabBar::RoundedSouth);
    authorTabs_->setFont(windowFont(9));
    authorTabs_->setGeometry(0, 318, 480, 22);
    authorTabs_->setExpanding(false);
    authorTabs_->setDrawBase(true);
    for (const char* caption : {"First Author", "Second Author", "Third Author"})
        authorTabs_->addTab(QString::fromLatin1(caption));
    connectGuarded(authorTabs_, &QTabBar::currentChanged, this, [this](int) { TabSetAuthorClick(); });
}

void MainWindow::buildPopupMenu()
{
    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    aboutAction_ = popupMenu_->addAction(QStringLiteral("&About Vantry"));
    aboutAction_->setObjectName(QStringLiteral("About1"));
    connectGuarded(aboutAction_, &QAction::triggered, this, [] { showAboutSplash(); });
    helpAction_ = popupMenu_->addAction(QStringLiteral("&Help"));
    helpAction_->setObjectName(QStringLiteral("Help1"));
    helpAction_->setShortcut(QKeySequence(Qt::Key_F1));
    helpAction_->setShortcutContext(Qt::WindowShortcut);
    addAction(helpAction_); // F1 serves the whole window without the menu being open
    connectGuarded(helpAction_, &QAction::triggered, this, [this] { Help1Click(); });
    popupMenu_->installEventFilter(this);
}

} // namespace vantry
