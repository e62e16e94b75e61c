/*
 * Declares the main window and the state its methods share. QArticle holds the articles being
 * browsed and QKeyword the keywords of the current one; the two are reopened at different times,
 * QArticle when the statement changes and QKeyword on every refresh. Moves go through navigate,
 * while a changed statement goes through openAndRefreshGuarded, and both end in DBNavigatorClick.
 * The widget pointers are set while the constructor runs and belong to Qt's parent-child tree.
 */
#pragma once
#include "data/AuthorDirectory.h"

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTabBar;
class QTableView;
class QToolButton;
class QAction;

namespace vantry {

class Query;
class QueryTableModel;
class TQueryDlg;

// The main window: one article at a time, the navigator and the commands.
class TFormMain : public QWidget {
    Q_OBJECT
public:
    // Refresh has no button of its own. It is passed to DBNavigatorClick after the query is
    // opened, when the dependent parts need filling without a move.
    enum class NavigatorButton { First, Prior, Next, Last, Refresh };

    explicit TFormMain(const QStringList& arguments, QWidget* parent = nullptr);
    ~TFormMain() override;

    Query* articleQuery() const { return QArticle; }
    Query* keywordQuery() const { return QKeyword; }
    const AuthorList& authorList() const { return authorList_; }
    // Stores the pointer without deleting it later. Until it is set, BtnQueryClick does nothing
    // and BtnClearClick skips clearing the criteria.
    void setQueryDialog(TQueryDlg* dialog) { queryDlg_ = dialog; }
    // True when start-up could not open the article query: the window is never shown.
    bool startFailed() const { return startFailed_; }

    // Handlers.
    void DBNavigatorClick(NavigatorButton button);
    void TabSetAuthorClick();
    void BtnQueryClick();
    void BtnClearClick();
    void BtnViewClick();
    void BtnSourceClick();
    void HelpButtonClick();
    void Help1Click();
    void BtnCloseClick();

signals:
    // The window was closed: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Called once by the constructor, after the build methods.
    void FormCreate(const QStringList& arguments);
    void buildToolBar();
    void buildArticlePanel();
    void buildPopupMenu();
    void navigate(NavigatorButton button);
    void showCurrentArticle();
    void updateNavigator();
    void setStatusText(const QString& text);
    // Opens QArticle with the statement already set and refreshes; reports a failure itself
    // instead of letting it out.
    void openAndRefreshGuarded();
    QLabel* addLabel(QWidget* parent, const QString& name, const QString& text, int x, int y);
    QLineEdit* addEdit(QWidget* parent, const QString& name, int x, int y, int w, int h);

    Query* QArticle = nullptr;
    Query* QKeyword = nullptr;
    // Feeds DBGrid1 from QKeyword, so QKeyword has to be created first.
    QueryTableModel* keywordModel_ = nullptr;
    // Filled in FormCreate and then used to turn author numbers into names and biographies.
    AuthorList authorList_;
    TQueryDlg* queryDlg_ = nullptr;
    bool startFailed_ = false;

    QWidget* ToolBar = nullptr;
    QWidget* DBNavigator = nullptr;
    // Indexed in the order First, Prior, Next, Last, which buildToolBar and updateNavigator both
    // rely on.
    QToolButton* navigatorButtons_[4] = {};
    QToolButton* BtnQuery = nullptr;
    QToolButton* BtnClear = nullptr;
    QToolButton* BtnView = nullptr;
    QToolButton* BtnSource = nullptr;
    QToolButton* HelpButton = nullptr;
    QToolButton* BtnClose = nullptr;
    QFrame* PanelArticle = nullptr;
    QWidget* ScrollBox = nullptr;
    QLineEdit* EditTitle = nullptr;
    QLabel* StatusLabel = nullptr;
    QLineEdit* EditArticleType = nullptr;
    QLineEdit* EditIssue = nullptr;
    QLineEdit* EditIssueMonthYear = nullptr;
    QLabel* LabelPageNumber = nullptr;
    QLineEdit* EditPageNumber = nullptr;
    QLabel* LabelSummary = nullptr;
    QPlainTextEdit* EditSummary = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* ArticleDirtext = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* ArticleIDtext = nullptr;
    QLineEdit* EditAuthorName = nullptr;
    QPlainTextEdit* MemoBioEmail = nullptr;
    QTableView* DBGrid1 = nullptr;
    QTabBar* TabSetAuthor = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* About1 = nullptr;
    QAction* Help1 = nullptr;
};

} // namespace vantry
