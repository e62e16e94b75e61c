#pragma once
#include "browser/ArticleDetails.h"
#include "browser/ArticleListHost.h"
#include "browser/OpenedCollection.h"
#include "core/Settings.h"
#include "data/AuthorDirectory.h"

#include <QWidget>

#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTabBar;
class QToolButton;

namespace vantry {

class Citations;
class FindCommand;
class Query;
class QueryDialog;
class ResultListCommand;

// Replaces the biography box's lines with the biography.
void fillBiographyBox(QPlainTextEdit* box, const QByteArray& buffer);

// The main window: one article at a time, the navigator and the commands.
class MainWindow : public QWidget, private ArticleListHost, private ArticleDetailsDisplay {
    Q_OBJECT
public:
    enum class NavigatorButton { First, Prior, Next, Last, Refresh };

    // Shows what start-up opened: its first article, or none.
    explicit MainWindow(OpenedCollection collection, QWidget* parent = nullptr);
    ~MainWindow() override;

    Query* articleQuery() const { return articles_; }
    const AuthorList& authorList() const { return authors_; }
    const Settings& settings() const { return settings_; }
    const QString& databaseDir() const { return databaseDir_; }
    void setQueryDialog(QueryDialog* dialog) { queryDialog_ = dialog; }
    // True while the articles shown are a query's matches (after OK with a criterion, until Clear).
    bool queryActive() const { return listKind_ == ListKind::QueryMatches; }

    void runQuery();
    void clearQuery();
    void viewArticle();
    void openSourceFiles();
    void showSelectedAuthor();

signals:
    // The window was closed: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What Find, the citations and the result list see of the window.
    Query& currentList() override { return *articles_; }
    ListKind currentListKind() const override { return listKind_; }
    int currentRow() const override;
    void moveTo(int row) override;
    void showList(ListKind kind, const std::function<void(Query&)>& open, int row = 0) override;
    void placeBeside(QWidget* window) override;

    // Where the refresh shows what it reads.
    void showStatus(const QString& text) override;
    void showDiskLabels(bool disk) override;
    void clearAuthorTabs() override;
    void addAuthorTab(const QString& name) override;
    void showFirstAuthor(const QString& name, const QByteArray& biography) override;
    void showNoAuthor() override;

    void buildToolBar();
    void buildArticlePanel();
    void placePageNumberLabel();
    void buildPopupMenu();
    void setUpFeatures(bool textIndex);
    void navigate(NavigatorButton button);
    // The one refresh every move, open and close of the article query goes through.
    void refresh();
    void showCurrentArticle();
    void updateNavigator();
    void showMenuAtHelpButton();
    void showClosedList();

    Query* articles_;
    Query* keywords_;
    AuthorList authors_;
    QString programDir_;
    QString databaseDir_;
    Settings settings_;
    bool settingsPresent_;
    ListKind listKind_ = ListKind::WholeList;
    QueryDialog* queryDialog_ = nullptr;
    FindCommand* find_ = nullptr;
    Citations* citations_ = nullptr;
    ResultListCommand* resultList_ = nullptr;

    QWidget* toolBar_ = nullptr;
    QToolButton* navigatorButtons_[4] = {};
    QToolButton* sourceButton_ = nullptr;
    // The controls that show a field of the current article, and its name.
    std::vector<std::pair<QWidget*, QString>> fieldControls_;
    QLineEdit* monthYearEdit_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QLabel* pageNumberLabel_ = nullptr;
    QLabel* summaryLabel_ = nullptr;
    QLineEdit* authorNameEdit_ = nullptr;
    QPlainTextEdit* biographyBox_ = nullptr;
    QTabBar* authorTabs_ = nullptr;
    QMenu* popupMenu_ = nullptr;
};

} // namespace vantry
