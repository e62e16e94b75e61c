#pragma once
#include <memory>
#include <vector>
#include "core/ArticleQuery.h"
#include "core/Settings.h"
#include "data/AuthorDirectory.h"

#include <QWidget>

#include <optional>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTabBar;
class QTableView;
class QToolButton;
class QAction;
class QMimeData;

namespace vantry {

class Query;
class QueryTableModel;
class QueryDialog;
class FindWindow;
class ResultListWindow;

// Replaces the biography box's lines with the biography.
void fillBiographyBox(QPlainTextEdit* box, const QByteArray& buffer);

// The main window: one article at a time, the navigator and the commands.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    enum class NavigatorButton { First, Prior, Next, Last, Refresh };

    // programDir holds the tables and, when there is one, the settings file,
    // read before: the View and Source commands need its values.
    MainWindow(const QString& programDir, const std::optional<Settings>& settings, const QStringList& arguments,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    Query* articleQuery() const { return articleQuery_; }
    Query* keywordQuery() const { return keywordQuery_; }
    const AuthorList& authorList() const { return authorList_; }
    const Settings& settings() const { return settings_; }
    const QString& databaseDir() const { return databaseDir_; }
    void setQueryDialog(QueryDialog* dialog) { queryDialog_ = dialog; }
    // True while the articles shown are a query's matches (after OK with a criterion, until Clear).
    bool queryActive() const { return queryActive_; }
    // True when start-up could not open the article query: the window is never shown.
    bool startFailed() const { return startFailed_; }

    // Stands the article query on row `index` (0-based) and refreshes the window.
    void moveToArticle(int index);

    // Handlers.
    void TabSetAuthorClick();
    void BtnQueryClick();
    void BtnClearClick();
    void BtnViewClick();
    void BtnSourceClick();
    void HelpButtonClick();
    void Help1Click();
    void BtnCloseClick();
    void BtnFindClick();
    // Moves the article query to the matches of `text` in rank order, on the one at `rank`.
    void showFindMatch(const QString& text, const std::shared_ptr<const std::vector<qint32>>& ranked, int rank);
    // Offered only with a text index beside the tables.
    void offerFind(bool offered);
    void findSimilarArticles();
    // The current article's citation onto the clipboard, said on the status line.
    void copyCitation();
    // The citations of the article query's `rows` onto the clipboard: the reference
    // lines as text, RIS, BibTeX and CSL JSON under their types. False, after saying
    // why, when there is none or more than CitationCopyLimit.
    bool copyCitations(const std::vector<int>& rows);
    static constexpr size_t CitationCopyLimit = 10000;
    // The same data, and with `withDocuments` the rows' PDFs that exist as files.
    QMimeData* citationData(const std::vector<int>& rows, bool withDocuments);
    // The article query's `rows` (the whole list when none are given) as citations
    // into a file the user picks; the format follows the file's ending or filter.
    void exportCitations(std::optional<std::vector<int>> rows = std::nullopt);
    // The current list as a table (menu, Ctrl+L, a click on the status line).
    void BtnResultListClick();

signals:
    // The window was closed: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate(const QStringList& arguments, bool settingsPresent);
    void buildToolBar();
    void buildArticlePanel();
    void placePageNumberLabel();
    void buildPopupMenu();
    void navigate(NavigatorButton button);
    // The one refresh every move, open and close of the article query goes through.
    void refresh();
    void showCurrentArticle();
    void updateNavigator();
    void showArticleDetails();
    void setStatusText(const QString& text);
    // Opens the article query on row `row` and refreshes; a failure is reported and leaves it closed.
    void openAndRefreshGuarded(int row = 0);
    // The same with `statement` in place of the open one, the window told of the change once.
    void openAndRefreshGuarded(const ArticleQuery& query, int row = 0);
    void setUpFind();
    void setUpCitations();
    void setUpResultList();
    // Gives a window of this one its first place: beside it, else clear of its tool bar and status line.
    void placeBesideThis(QWidget* window);
    QLabel* addLabel(QWidget* parent, const QString& name, const QString& text, int x, int y);
    QLineEdit* addEdit(QWidget* parent, const QString& name, int x, int y, int w, int h);

    Query* articleQuery_ = nullptr;
    Query* keywordQuery_ = nullptr;
    QueryTableModel* keywordModel_ = nullptr;
    AuthorList authorList_;
    QueryDialog* queryDialog_ = nullptr;
    QString programDir_;
    QString databaseDir_;
    Settings settings_;
    bool queryActive_ = false;
    bool startFailed_ = false;
    bool findActive_ = false; // the article query holds the matches of a Find
    std::shared_ptr<const std::vector<qint32>> findMatches_; // those matches, best first
    FindWindow* findWindow_ = nullptr;
    QToolButton* findButton_ = nullptr;
    QAction* findAction_ = nullptr;
    QAction* similarAction_ = nullptr;
    ResultListWindow* resultListWindow_ = nullptr;
    QAction* resultListAction_ = nullptr;

    QWidget* toolBar_ = nullptr;
    QWidget* navigator_ = nullptr;
    QToolButton* navigatorButtons_[4] = {};
    QToolButton* queryButton_ = nullptr;
    QToolButton* clearButton_ = nullptr;
    QToolButton* viewButton_ = nullptr;
    QToolButton* sourceButton_ = nullptr;
    QToolButton* helpButton_ = nullptr;
    QToolButton* closeButton_ = nullptr;
    QFrame* articlePanel_ = nullptr;
    QWidget* scrollBox_ = nullptr;
    QLineEdit* titleEdit_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QLineEdit* typeEdit_ = nullptr;
    QLineEdit* issueEdit_ = nullptr;
    QLineEdit* monthYearEdit_ = nullptr;
    QLabel* pageNumberLabel_ = nullptr;
    QLineEdit* pageNumberEdit_ = nullptr;
    QLabel* summaryLabel_ = nullptr;
    QPlainTextEdit* summaryBox_ = nullptr;
    QLabel* directoryCaption_ = nullptr;
    QLabel* directoryText_ = nullptr;
    QLabel* articleIdCaption_ = nullptr;
    QLabel* articleIdText_ = nullptr;
    QLineEdit* authorNameEdit_ = nullptr;
    QPlainTextEdit* biographyBox_ = nullptr;
    QTableView* keywordGrid_ = nullptr;
    QTabBar* authorTabs_ = nullptr;
    QMenu* popupMenu_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QAction* helpAction_ = nullptr;
    QAction* copyCitationAction_ = nullptr;
    QAction* exportAction_ = nullptr;
    QAction* exportCurrentAction_ = nullptr;
    QAction* exportChosenAction_ = nullptr;
};

} // namespace vantry
