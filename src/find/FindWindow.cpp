/*
 * Searches while the reader types and lists the answers, with the engine's work on a second
 * thread. An edit goes through textEdited and the pause_ timer to startSearch, which queues a
 * request on worker_; the answer comes back to this thread in takeAnswer, which passes it to
 * showMatches or the model. generation_ ties the two ends together: it rises with each edit and
 * each search, and an answer with another number is dropped. pendingText_ is the text last sent,
 * shownText_ the one the list belongs to.
 */
#include "find/FindWindow.h"
#include "find/FindResults.h"
#include "find/SearchWorker.h"
#include "platform/Guard.h"
#include "platform/HelpViewer.h"
#include "platform/MessageBoxes.h"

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
    searchEdit_->setPlaceholderText(QStringLiteral("Words, \"a phrase\" or the start of a word*"));
    searchEdit_->setClearButtonEnabled(true);
    findLabel->setBuddy(searchEdit_);

    countLabel_ = new QLabel(QStringLiteral("Type the words to look for."), this);
    countLabel_->setObjectName(QStringLiteral("LabelFindCount"));
    countLabel_->setTextFormat(Qt::PlainText);
    countLabel_->setAccessibleDescription(QStringLiteral("Matches"));

    model_ = new FindResultsModel(this);
    resultList_ = new QListView(this);
    resultList_->setObjectName(QStringLiteral("ListFindResults"));
    resultList_->setAccessibleName(QStringLiteral("Matching articles"));
    resultList_->setModel(model_);
    resultList_->setItemDelegate(new FindResultDelegate(resultList_));
    // Holds because FindResultDelegate::sizeHint ignores the index; the list may measure one row
    // and use that size for the rest.
    resultList_->setUniformItemSizes(true);
    resultList_->setWordWrap(true);
    resultList_->setResizeMode(QListView::Adjust);
    resultList_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Key presses arrive at the list itself, resizes of the visible area at its viewport, so
    // eventFilter watches both.
    resultList_->installEventFilter(this);
    resultList_->viewport()->installEventFilter(this);

    goButton_ = new QPushButton(QStringLiteral("&Go To"), this);
    goButton_->setObjectName(QStringLiteral("BtnFindGo"));
    goButton_->setToolTip(QStringLiteral("Show the chosen article in the main window"));
    goButton_->setEnabled(false);
    closeButton_ = new QPushButton(QStringLiteral("Close"), this);
    closeButton_->setObjectName(QStringLiteral("BtnFindClose"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(findLabel, 0, 0);
    layout->addWidget(searchEdit_, 0, 1);
    layout->addWidget(countLabel_, 1, 0, 1, 2);
    layout->addWidget(resultList_, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(goButton_);
    buttons->addWidget(closeButton_);
    layout->addLayout(buttons, 3, 0, 1, 2);
    setTabOrder(searchEdit_, resultList_);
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
    connectGuarded(closeButton_, &QPushButton::clicked, this, [this] { close(); });

    // Snippets for the rows in view, asked for once the list has settled.
    snippetTimer_ = new QTimer(this);
    // At interval 0 the timer fires once the events already waiting are handled, so a burst of
    // scroll steps and inserted rows ends in a single askVisibleSnippets.
    snippetTimer_->setSingleShot(true);
    snippetTimer_->setInterval(0);
    connectGuarded(snippetTimer_, &QTimer::timeout, this, [this] { askVisibleSnippets(); });
    connectGuarded(resultList_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { snippetTimer_->start(); });
    connectGuarded(model_, &QAbstractItemModel::rowsInserted, this, [this] { snippetTimer_->start(); });
    connectGuarded(model_, &QAbstractItemModel::modelReset, this, [this] { snippetTimer_->start(); });
    connectGuarded(model_, &FindResultsModel::moreWanted, this, [this](int offset) {
        SearchRequest page;
        page.kind = SearchRequest::Kind::Page;
        page.offset = offset;
        page.count = PageSize;
        ask(page);
    });

    thread_ = new QThread(this);
    // Made without a parent, because Qt does not move an object that has one to another thread;
    // the finished connection below deletes it instead.
    worker_ = new SearchWorker(databaseDir, PageSize, FirstSnippets, this,
                               [this](const SearchAnswer& answer) { guarded([&] { takeAnswer(answer); }); });
    worker_->moveToThread(thread_);
    // The worker's connection belongs to its thread: it is closed there too.
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_->start();
}

// The order matters: supersede tells a search under way to stop, quit ends the event loop once run
// returns, and wait holds until the thread is over, since destroying a running QThread aborts the
// program.
FindWindow::~FindWindow()
{
    worker_->supersede(++generation_);
    thread_->quit();
    thread_->wait();
}

// Each edit restarts the pause: keys at 0, 80 and 160 ms lead to one search, at about 280 ms. The
// higher generation also makes answers already queued for this window count as old.
void FindWindow::textEdited()
{
    // Whatever runs now is for an older text: stop it at once, search once typing pauses.
    worker_->supersede(++generation_);
    pause_->start();
}

void FindWindow::startSearch()
{
    if (failed_)
        return;
    const QString text = searchEdit_->text();
    const int generation = ++generation_;
    // Called directly, ahead of the queued run, because run skips a request whose generation is
    // not the newest. The lambda below holds copies, as the local request is gone by the time it
    // runs.
    worker_->supersede(generation);
    countLabel_->setText(QStringLiteral("Searching…"));
    SearchRequest first;
    first.generation = generation;
    first.text = text;
    SearchWorker* worker = worker_;
    QMetaObject::invokeMethod(worker, [worker, first] { worker->run(first); }, Qt::QueuedConnection);
    pendingText_ = text;
}

// Uses the current generation instead of raising it, so a page and several snippet requests can
// queue together without cancelling one another. The caller sets the kind with its offset or ids;
// generation and text are filled in here.
void FindWindow::ask(SearchRequest request)
{
    // More of the search shown: only while no newer one is on its way.
    if (failed_ || pendingText_ != shownText_)
        return;
    request.generation = generation_;
    request.text = shownText_;
    SearchWorker* worker = worker_;
    QMetaObject::invokeMethod(worker, [worker, request] { worker->run(request); }, Qt::QueuedConnection);
}

void FindWindow::askVisibleSnippets()
{
    if (model_->rowCount() == 0)
        return;
    const QRect view = resultList_->viewport()->rect();
    const QModelIndex top = resultList_->indexAt(view.topLeft());
    // indexAt finds no row below the end of a short list, so the last row stands in: with 3 rows
    // in a tall view the range is 0 to 2.
    const QModelIndex bottom = resultList_->indexAt(QPoint(view.left(), view.bottom()));
    const int first = top.isValid() ? top.row() : 0;
    const int last = bottom.isValid() ? bottom.row() : model_->rowCount() - 1;
    SearchRequest snippets;
    snippets.kind = SearchRequest::Kind::Snippets;
    snippets.ids = model_->takeMissingSnippets(first, last);
    if (!snippets.ids.isEmpty())
        ask(snippets);
}

// An answer of generation 7 that arrives when generation_ is 8 belongs to an older search and is
// dropped, its error included.
void FindWindow::takeAnswer(const SearchAnswer& answer)
{
    if (answer.generation != generation_ || failed_)
        return;
    if (!answer.error.isEmpty())
        return fail(answer.error);
    switch (answer.kind) {
    case SearchRequest::Kind::First: showMatches(answer.matches); break;
    case SearchRequest::Kind::Page: model_->appendMatches(answer.offset, answer.matches.first); break;
    case SearchRequest::Kind::Snippets: model_->setSnippets(answer.snippets); break;
    }
}

// failed_ is set first, so takeAnswer, startSearch and ask turn away whatever still comes.
// Emptying the model with a total of 0 also stops the list from fetching pages.
void FindWindow::fail(const QString& error)
{
    // Said once; the rest of the program goes on without Find.
    failed_ = true;
    model_->setMatches(0, {});
    countLabel_->setText(QStringLiteral("The text index cannot be read."));
    searchEdit_->setEnabled(false);
    goButton_->setEnabled(false);
    showErrorBox(QStringLiteral("Find cannot read the text index: ") + error);
}

void FindWindow::showMatches(const TextMatches& matches)
{
    // takeAnswer lets through only the newest generation, so this answer is for pendingText_. It
    // is recorded before the model changes, because ask refuses page and snippet requests while
    // the two texts differ.
    shownText_ = pendingText_;
    shownTotal_ = matches.total;
    model_->setMatches(matches.total, matches.first);
    if (pendingText_.trimmed().isEmpty())
        countLabel_->setText(QStringLiteral("Type the words to look for."));
    else if (matches.total == 0)
        countLabel_->setText(QStringLiteral("No article holds all these words."));
    else if (matches.total == 1)
        countLabel_->setText(QStringLiteral("1 article"));
    else
        countLabel_->setText(QStringLiteral("%1 articles").arg(matches.total));
    // The model reset cleared the current row; the first match becomes current, so Return in the
    // search box chooses it.
    if (!matches.first.isEmpty())
        resultList_->setCurrentIndex(model_->index(0));
    goButton_->setEnabled(!matches.first.isEmpty());
}

void FindWindow::chooseCurrent()
{
    // A Return typed before the search caught up waits for it.
    if (pause_->isActive() || shownText_ != searchEdit_->text() || model_->rowCount() == 0)
        return;
    // The row serves as the rank, since the model keeps the matches in ranked order; with no
    // current row the first is taken. The text sent along is the one these ranks belong to.
    const QModelIndex current = resultList_->currentIndex();
    emit matchChosen(shownText_, current.isValid() ? current.row() : 0);
}

bool FindWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == resultList_->viewport() && event->type() == QEvent::Resize)
        snippetTimer_->start();
    // Return on the list chooses (activated does not come with every style).
    if (watched == resultList_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([this] { chooseCurrent(); });
            // The key is used up here; passed on, it could make the list emit activated as well
            // and choose twice.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Receives the keys that the focused child leaves unused; a one-line edit has no use for Down, so
// it gets this far.
void FindWindow::keyPressEvent(QKeyEvent* event)
{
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
    QWidget::keyPressEvent(event);
}

} // namespace vantry
