/*
 * Runs Find's window: typed text becomes a search on a worker thread, whose answers fill the list
 * in stages. An edit restarts a short timer, startSearch() queues the request, and takeAnswer()
 * passes on the first page, the full ranking with its facets, and the details of rows that
 * askVisibleRows() requested. A generation counter ties these together: an edit or a new search
 * raises it, and answers carrying another number are dropped. rankedText_ records which text the
 * full ranking belongs to, and chooseCurrent() emits a choice only when it equals the text in the
 * box.
 */
#include "find/FindWindow.h"
#include "find/FindFacetBar.h"
#include "find/FindResults.h"
#include "find/SearchWorker.h"
#include "widgets/Guard.h"
#include "widgets/HelpViewer.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace vantry {

namespace {
constexpr int HelpContext = 360;
// Long enough to let a word be typed, short enough to feel immediate.
constexpr int TypingPauseMs = 120;
} // namespace

FindWindow::FindWindow(const QString& databaseDir, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormFind"));
    setWindowTitle(QStringLiteral("Find in the Articles"));
    setAccessibleName(windowTitle());
    resize(560, 460);

    auto* findLabel = new QLabel(QStringLiteral("&Find:"), this);
    findLabel->setObjectName(QStringLiteral("LabelFind"));
    searchEdit_ = new QLineEdit(this);
    searchEdit_->setObjectName(QStringLiteral("EditFind"));
    searchEdit_->setAccessibleName(QStringLiteral("Find"));
    searchEdit_->setPlaceholderText(QStringLiteral("Words, \"a phrase\", the start of a word*, title:word"));
    searchEdit_->setClearButtonEnabled(true);
    // The button Qt adds for it has no name of its own.
    for (auto* clear : searchEdit_->findChildren<QToolButton*>())
        clear->setAccessibleName(QStringLiteral("Clear the search"));
    findLabel->setBuddy(searchEdit_);

    countLabel_ = new QLabel(QStringLiteral("Type the words to look for."), this);
    countLabel_->setObjectName(QStringLiteral("LabelFindCount"));
    // Error messages are shown in this label too; as plain text, no markup in them is interpreted.
    countLabel_->setTextFormat(Qt::PlainText);
    countLabel_->setAccessibleDescription(QStringLiteral("Matches"));
    positionLabel_ = new QLabel(this);
    positionLabel_->setObjectName(QStringLiteral("LabelFindPosition"));
    positionLabel_->setTextFormat(Qt::PlainText);
    positionLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    model_ = new FindResultsModel(this);
    resultList_ = new QListView(this);
    resultList_->setObjectName(QStringLiteral("ListFindResults"));
    resultList_->setAccessibleName(QStringLiteral("Matching articles"));
    resultList_->setModel(model_);
    resultList_->setItemDelegate(new FindResultDelegate(resultList_));
    // Holds because FindResultDelegate::sizeHint() ignores the index. A delegate with rows of
    // differing heights would be laid out wrongly under this setting.
    resultList_->setUniformItemSizes(true);
    resultList_->setWordWrap(true);
    resultList_->setResizeMode(QListView::Adjust);
    resultList_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The list is watched for Return and its viewport for resizing; both arrive in eventFilter().
    resultList_->installEventFilter(this);
    resultList_->viewport()->installEventFilter(this);

    goButton_ = new QPushButton(QStringLiteral("&Go To"), this);
    goButton_->setObjectName(QStringLiteral("BtnFindGo"));
    goButton_->setToolTip(QStringLiteral("Show the chosen article in the main window"));
    goButton_->setEnabled(false);
    viewButton_ = new QPushButton(QStringLiteral("&View at Page"), this);
    viewButton_->setObjectName(QStringLiteral("BtnFindView"));
    viewButton_->setToolTip(QStringLiteral("Open the chosen article's document at the page its words are on (Alt+V)"));
    viewButton_->setEnabled(false);
    closeButton_ = new QPushButton(QStringLiteral("Close"), this);
    closeButton_->setObjectName(QStringLiteral("BtnFindClose"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(findLabel, 0, 0);
    layout->addWidget(searchEdit_, 0, 1);
    auto* counts = new QHBoxLayout;
    counts->addWidget(countLabel_, 1);
    counts->addWidget(positionLabel_);
    auto* above = new QVBoxLayout;
    above->addLayout(counts);
    setUpSuggestion();
    above->addWidget(suggestionLabel_);
    facetBar_ = new FindFacetBar(this);
    above->addWidget(facetBar_);
    layout->addLayout(above, 1, 0, 1, 2);
    layout->addWidget(resultList_, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(viewButton_);
    buttons->addWidget(goButton_);
    buttons->addWidget(closeButton_);
    layout->addLayout(buttons, 3, 0, 1, 2);
    orderTabs();
    setTabOrder(resultList_, goButton_);
    setTabOrder(goButton_, closeButton_);

    pause_ = new QTimer(this);
    pause_->setSingleShot(true);
    pause_->setInterval(TypingPauseMs);
    connectGuarded(pause_, &QTimer::timeout, this, [this] { startSearch(); });
    connectGuarded(searchEdit_, &QLineEdit::textChanged, this, [this] { textEdited(); });
    connectGuarded(searchEdit_, &QLineEdit::returnPressed, this, [this] { chooseCurrent(); });
    connectGuarded(resultList_, &QListView::activated, this, [this](const QModelIndex&) { chooseCurrent(); });
    connectGuarded(resultList_, &QListView::doubleClicked, this, [this](const QModelIndex&) { chooseCurrent(); });
    connectGuarded(goButton_, &QPushButton::clicked, this, [this] { chooseCurrent(); });
    connectGuarded(viewButton_, &QPushButton::clicked, this, [this] { viewCurrent(); });
    connectGuarded(closeButton_, &QPushButton::clicked, this, [this] { close(); });
    connectGuarded(facetBar_, &FindFacetBar::narrowedChanged, this, [this] { showNarrowed(); });

    // Titles and snippets for the rows in view, asked for once the list has settled.
    snippetTimer_ = new QTimer(this);
    snippetTimer_->setSingleShot(true);
    // Zero fires on the next return to the event loop, and starting a running timer only restarts
    // it, so a burst of scroll, insert and reset signals ends in one request.
    snippetTimer_->setInterval(0);
    connectGuarded(snippetTimer_, &QTimer::timeout, this, [this] { askVisibleRows(); });
    connectGuarded(resultList_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { snippetTimer_->start(); });
    connectGuarded(model_, &QAbstractItemModel::rowsInserted, this, [this] { snippetTimer_->start(); });
    connectGuarded(model_, &QAbstractItemModel::modelReset, this, [this] { snippetTimer_->start(); });
    connectGuarded(resultList_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { showPosition(); });
    connectGuarded(resultList_->selectionModel(), &QItemSelectionModel::currentChanged, this,
                   [this] { viewButton_->setEnabled(resultList_->currentIndex().isValid()); });
    // A model reset drops the current row without emitting currentChanged, so the button has to be
    // brought up to date here as well.
    connectGuarded(model_, &QAbstractItemModel::modelReset, this,
                   [this] { viewButton_->setEnabled(resultList_->currentIndex().isValid()); });

    thread_ = new QThread(this);
    worker_ = new SearchWorker(databaseDir, PageSize, FirstSnippets, this,
                               [this](const SearchAnswer& answer) { guarded([&] { takeAnswer(answer); }); });
    worker_->moveToThread(thread_);
    // The worker's connection belongs to its thread: it is closed there too.
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_->start();
}

FindWindow::~FindWindow()
{
    // Raising the generation first supersedes a search still running, so that wait() is not held
    // up by it. The wait itself is required: a QThread must not be destroyed while it runs.
    worker_->supersede(++generation_);
    thread_->quit();
    thread_->wait();
}

// Stays 0 while only the first page is there, because the model has no ranked list until
// setRanked().
int FindWindow::matchCount() const
{
    return model_->ranked() ? int(model_->ranked()->size()) : 0;
}

void FindWindow::textEdited()
{
    // Whatever runs now is for an older text: stop it at once, search once typing pauses.
    worker_->supersede(++generation_);
    // A Return pressed for the earlier text must not choose a match of the new one.
    choicePending_ = false;
    // Each edit starts the countdown again: with edits at 0, 80 and 160 ms, the one search starts
    // at about 280 ms.
    pause_->start();
}

void FindWindow::startSearch()
{
    // chooseCurrent() can call this before the pause is over; with the timer left running, the
    // same text would be searched a second time.
    pause_->stop();
    const QString text = searchEdit_->text();
    const int generation = ++generation_;
    worker_->supersede(generation);
    countLabel_->setText(QStringLiteral("Searching…"));
    SearchRequest first;
    first.generation = generation;
    first.text = text;
    SearchWorker* worker = worker_;
    // The worker lives in the other thread, so the queued call runs in that thread's event loop.
    // The request is captured by value because it runs after this method has returned.
    QMetaObject::invokeMethod(worker, [worker, first] { worker->run(first); }, Qt::QueuedConnection);
    pendingText_ = text;
}

void FindWindow::askVisibleRows()
{
    // While the box holds a text not yet searched, the rows shown are about to be replaced. The
    // next search resets the model, which starts the timer again.
    if (model_->rowCount() == 0 || pendingText_ != searchEdit_->text())
        return;
    const QRect view = resultList_->viewport()->rect();
    const QModelIndex top = resultList_->indexAt(view.topLeft());
    const QModelIndex bottom = resultList_->indexAt(QPoint(view.left(), view.bottom()));
    const int first = top.isValid() ? top.row() : 0;
    // No row lies at the bottom edge when the list is shorter than the view. Up to 20 rows are
    // then taken from the first: 7 rows give a last row of 6, and 500 rows give 19.
    const int last = bottom.isValid() ? bottom.row() : std::min(model_->rowCount(), first + 20) - 1;
    SearchRequest rows;
    rows.kind = SearchRequest::Kind::Rows;
    rows.generation = generation_;
    rows.text = pendingText_;
    // This also marks the ids as asked for, so scrolling over the same rows again sends nothing
    // while their answer is on its way.
    rows.ids = model_->takeMissing(first, last);
    if (rows.ids.isEmpty())
        return;
    SearchWorker* worker = worker_;
    QMetaObject::invokeMethod(worker, [worker, rows] { worker->run(rows); }, Qt::QueuedConnection);
}

void FindWindow::takeAnswer(const SearchAnswer& answer)
{
    // If a search ran as generation 5, an edit makes it 6 and the next search 7, so a late answer
    // tagged 5 stops here and cannot overwrite newer rows.
    if (answer.generation != generation_)
        return;
    if (!answer.error.isEmpty())
        return showError(answer.error);
    switch (answer.kind) {
    case SearchAnswer::Kind::First:
        showFirst(answer.first);
        showSuggestion(answer.suggestion);
        break;
    case SearchAnswer::Kind::Ranked:
        // The facet bar replaces its buttons here, so the Tab order is set again straight
        // afterwards, once the new ones exist.
        facetBar_->setMatches(answer.facets, answer.ranked);
        orderTabs();
        showRanked(answer.ranked);
        break;
    case SearchAnswer::Kind::Rows: model_->setDetails(answer.rows); break;
    }
}

void FindWindow::showError(const QString& error)
{
    // Said in the window, in one line; the next search is tried again.
    choicePending_ = false;
    // Without a ranked text and list, chooseCurrent() has nothing to emit, so Return cannot choose
    // a match from before the error.
    rankedText_.clear();
    answeredText_ = pendingText_;
    model_->setFirst({});
    facetBar_->clear();
    showSuggestion({});
    countLabel_->setText(error);
    showPosition();
    goButton_->setEnabled(false);
}

void FindWindow::showFirst(const FirstMatches& first)
{
    // The first page is not the whole result: until showRanked() sets this again, a Return is
    // remembered and not carried out, and the facet bar stays hidden.
    rankedText_.clear();
    facetBar_->clear();
    model_->setFirst(first.first);
    if (pendingText_.trimmed().isEmpty())
        countLabel_->setText(QStringLiteral("Type the words to look for."));
    else if (first.count == 0)
        countLabel_->setText(QStringLiteral("No article holds all these words."));
    else if (!first.exact)
        countLabel_->setText(QStringLiteral("about %1 articles").arg(first.count));
    else
        countLabel_->setText(first.count == 1 ? QStringLiteral("1 article") : QStringLiteral("%1 articles").arg(first.count));
    if (!first.first.isEmpty())
        resultList_->setCurrentIndex(model_->index(0));
    showPosition();
}

void FindWindow::showRanked(const RankedIds& ranked)
{
    // Read before setRanked(), because a reset of the model would lose the current row.
    const int current = resultList_->currentIndex().row();
    model_->setRanked(ranked);
    // Set before the end of this method, where a pending choice calls chooseCurrent(), which
    // compares rankedText_ with the box.
    rankedText_ = answeredText_ = pendingText_;
    const int count = int(ranked->size());
    if (count > 0)
        countLabel_->setText(count == 1 ? QStringLiteral("1 article") : QStringLiteral("%1 articles").arg(count));
    else if (!pendingText_.trimmed().isEmpty())
        countLabel_->setText(QStringLiteral("No article holds all these words."));
    // Only a reset, or a first page without rows, leaves no current row. The old position is then
    // kept as far as the new list allows: row 3 in a list of 2 becomes row 1, and no row (-1)
    // becomes row 0. The count check comes first because clamp() needs an upper bound of at least
    // 0.
    if (count > 0 && !resultList_->currentIndex().isValid())
        resultList_->setCurrentIndex(model_->index(std::clamp(current, 0, count - 1)));
    goButton_->setEnabled(count > 0);
    showPosition();
    // Carries out a Return pressed before the ranking was there; it comes last, when text, list
    // and current row agree.
    if (choicePending_)
        chooseCurrent();
}

void FindWindow::showPosition()
{
    const int count = matchCount();
    const QModelIndex current = resultList_->currentIndex();
    positionLabel_->setText(count > 0 && current.isValid()
                                ? QStringLiteral("match %1 of %2").arg(current.row() + 1).arg(count)
                                : QString());
}

// Moves the selection to a rank in a list given out earlier. The lists are compared by pointer,
// not by content, so a rank from an older search or another narrowing is ignored even if the ids
// happen to be the same.
void FindWindow::followMatch(const RankedIds& ranked, int rank)
{
    if (!ranked || model_->ranked() != ranked || rank < 0 || rank >= model_->rowCount())
        return;
    const QModelIndex row = model_->index(rank);
    resultList_->setCurrentIndex(row);
    resultList_->scrollTo(row);
}

void FindWindow::chooseCurrent()
{
    // A Return typed before the search caught up is carried out once the matches are there.
    if (pause_->isActive())
        startSearch();
    // After typing "tip" and Return within the pause, rankedText_ still holds the older text, so
    // the choice is only noted. showRanked() calls this again once the ranking for "tip" is in. An
    // empty or blank box leaves nothing pending.
    if (rankedText_ != searchEdit_->text() || !model_->ranked()) {
        choicePending_ = !searchEdit_->text().trimmed().isEmpty();
        return;
    }
    choicePending_ = false;
    if (model_->ranked()->empty())
        return;
    const QModelIndex current = resultList_->currentIndex();
    // Text, list and row go out together, so the row is an index into exactly this list; with no
    // current row the best match is chosen.
    emit matchChosen(rankedText_, model_->ranked(), current.isValid() ? current.row() : 0);
}

bool FindWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A taller view can uncover rows whose details were never asked for, without any scrolling.
    if (watched == resultList_->viewport() && event->type() == QEvent::Resize)
        snippetTimer_->start();
    // Return on the list chooses (activated does not come with every style).
    if (watched == resultList_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([this] { chooseCurrent(); });
            // Swallowing the key keeps the list from handling it too, which in some styles would
            // emit activated and choose a second time.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindWindow::keyPressEvent(QKeyEvent* event)
{
    // A plain QWidget window does not close on Escape by itself as a dialog does.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        guarded([] { showHelp(HelpContext); });
        return;
    }
    // Down from the search box goes into the list.
    if (event->key() == Qt::Key_Down && searchEdit_->hasFocus() && model_->rowCount() > 0) {
        resultList_->setFocus();
        return;
    }
    // Keys not used here go on to the base class, which ignores them so that they can travel
    // further.
    QWidget::keyPressEvent(event);
}

} // namespace vantry
