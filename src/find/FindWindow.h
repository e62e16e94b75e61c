#pragma once
#include "find/SearchWorker.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QShortcut;
class QThread;
class QTimer;

namespace vantry {

class FindFacetBar;
class FindResultsModel;
class SearchWorker;
struct SearchAnswer;
struct SearchRequest;

// Find in the articles' text: one search box, the ranked matches as the reader
// types, and a way to move the main window to one of them.
class FindWindow : public QWidget {
    Q_OBJECT
public:
    // The first page comes at once, its first rows with snippets; then every
    // match, the others' titles and snippets once they are in view.
    static constexpr int PageSize = 50;
    static constexpr int FirstSnippets = 12;

    explicit FindWindow(const QString& databaseDir, QWidget* parent = nullptr);
    ~FindWindow() override;

    // The text whose answer the window shows (every match, or why there is none), and how many matches.
    QString searchedText() const { return answeredText_; }
    int matchCount() const;
    // Searches for the articles most like article `articleId` (like:ID).
    void findSimilar(qint32 articleId);
    // The main window stands on match `rank` of `ranked`: while the list shows
    // those matches, that row becomes its current one.
    void followMatch(const vantry::RankedIds& ranked, int rank);

signals:
    // Return, Go To or a double click on the match at `rank` (0-based) of
    // `ranked`, every match of `text` best first.
    void matchChosen(const QString& text, const vantry::RankedIds& ranked, int rank);
    // View at Page: the chosen match's document at the page where the search's words are most.
    void viewAtPage(const vantry::TextMatch& match, const QString& word);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textEdited();
    void startSearch();
    void takeAnswer(const SearchAnswer& answer);
    void showFirst(const FirstMatches& first);
    void showRanked(const RankedIds& ranked);
    void showError(const QString& error);
    void showPosition();
    void askVisibleRows();
    void chooseCurrent();
    // "Did you mean" (FindWindowSuggestion.cpp) and the narrowing by type and year.
    void setUpSuggestion();
    void showSuggestion(const QString& suggestion);
    void takeSuggestion();
    void showNarrowed();
    void orderTabs();
    void showCount(int count);
    void viewCurrent();

    QLineEdit* searchEdit_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QLabel* positionLabel_ = nullptr;
    QListView* resultList_ = nullptr;
    QPushButton* goButton_ = nullptr;
    QPushButton* viewButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    FindResultsModel* model_ = nullptr;
    QLabel* suggestionLabel_ = nullptr;
    QShortcut* suggestionKey_ = nullptr;
    QString suggestion_;
    FindFacetBar* facetBar_ = nullptr;
    QTimer* pause_ = nullptr;
    QTimer* snippetTimer_ = nullptr;
    QThread* thread_ = nullptr;
    SearchWorker* worker_ = nullptr;
    int generation_ = 0;
    QString pendingText_; // searched for now
    QString rankedText_;  // whose every match the list holds
    QString answeredText_; // whose answer is shown
    bool choicePending_ = false; // Return came before the matches

};

} // namespace vantry
