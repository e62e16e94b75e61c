#pragma once
#include "fulltext/TextSearch.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QThread;
class QTimer;

namespace vantry {

class FindResultsModel;
class SearchWorker;
struct SearchAnswer;
struct SearchRequest;

// Find in the articles' text: one search box, the ranked matches as the reader
// types, and a way to move the main window to one of them.
class FindWindow : public QWidget {
    Q_OBJECT
public:
    // The list comes a page at a time as it scrolls; the first rows come with
    // their snippets, the others' snippets once they are in view.
    static constexpr int PageSize = 50;
    static constexpr int FirstSnippets = 12;

    explicit FindWindow(const QString& databaseDir, QWidget* parent = nullptr);
    ~FindWindow() override;

    // True once the text index failed: the window has said so and searches no more.
    bool failed() const { return failed_; }
    QString searchedText() const { return shownText_; }
    int matchCount() const { return shownTotal_; }

signals:
    // Return or a double click on the match at `rank` (0-based) of `text`.
    void matchChosen(const QString& text, int rank);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textEdited();
    void startSearch();
    void takeAnswer(const SearchAnswer& answer);
    void showMatches(const TextMatches& matches);
    void fail(const QString& error);
    void ask(SearchRequest request);
    void askVisibleSnippets();
    void chooseCurrent();

    QLineEdit* searchEdit_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QListView* resultList_ = nullptr;
    QPushButton* goButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    FindResultsModel* model_ = nullptr;
    QTimer* pause_ = nullptr;
    QTimer* snippetTimer_ = nullptr;
    QThread* thread_ = nullptr;
    SearchWorker* worker_ = nullptr;
    int generation_ = 0;
    bool failed_ = false;
    QString pendingText_;
    QString shownText_;
    int shownTotal_ = 0;
};

} // namespace vantry
