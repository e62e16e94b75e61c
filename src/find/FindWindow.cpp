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
    countLabel_->setAccessibleName(QStringLiteral("Matches"));

    model_ = new FindResultsModel(this);
    resultList_ = new QListView(this);
    resultList_->setObjectName(QStringLiteral("ListFindResults"));
    resultList_->setAccessibleName(QStringLiteral("Matching articles"));
    resultList_->setModel(model_);
    resultList_->setItemDelegate(new FindResultDelegate(resultList_));
    resultList_->setUniformItemSizes(false);
    resultList_->setWordWrap(true);
    resultList_->setResizeMode(QListView::Adjust);
    resultList_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    resultList_->installEventFilter(this);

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

    thread_ = new QThread(this);
    worker_ = new SearchWorker(databaseDir, ListLimit, this, [this](int generation, const TextMatches& matches, const QString& error) {
        guarded([&] { showMatches(generation, matches, error); });
    });
    worker_->moveToThread(thread_);
    // The worker's connection belongs to its thread: it is closed there too.
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_->start();
}

FindWindow::~FindWindow()
{
    worker_->supersede(++generation_);
    thread_->quit();
    thread_->wait();
}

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
    worker_->supersede(generation);
    countLabel_->setText(QStringLiteral("Searching…"));
    SearchWorker* worker = worker_;
    QMetaObject::invokeMethod(worker, [worker, generation, text] { worker->search(generation, text); }, Qt::QueuedConnection);
    pendingText_ = text;
}

void FindWindow::showMatches(int generation, const TextMatches& matches, const QString& error)
{
    if (generation != generation_ || failed_)
        return;
    if (!error.isEmpty()) {
        // Said once; the rest of the program goes on without Find.
        failed_ = true;
        model_->setMatches({});
        countLabel_->setText(QStringLiteral("The text index cannot be read."));
        searchEdit_->setEnabled(false);
        goButton_->setEnabled(false);
        showErrorBox(QStringLiteral("Find cannot read the text index: ") + error);
        return;
    }
    model_->setMatches(matches.first);
    shownText_ = pendingText_;
    shownTotal_ = matches.total;
    if (pendingText_.trimmed().isEmpty())
        countLabel_->setText(QStringLiteral("Type the words to look for."));
    else if (matches.total == 0)
        countLabel_->setText(QStringLiteral("No article holds all these words."));
    else if (matches.total == 1)
        countLabel_->setText(QStringLiteral("1 article"));
    else if (matches.total <= matches.first.size())
        countLabel_->setText(QStringLiteral("%1 articles").arg(matches.total));
    else
        countLabel_->setText(QStringLiteral("%1 articles, the best %2 listed").arg(matches.total).arg(matches.first.size()));
    if (!matches.first.isEmpty())
        resultList_->setCurrentIndex(model_->index(0));
    goButton_->setEnabled(!matches.first.isEmpty());
}

void FindWindow::chooseCurrent()
{
    // A Return typed before the search caught up waits for it.
    if (pause_->isActive() || shownText_ != searchEdit_->text() || model_->rowCount() == 0)
        return;
    const QModelIndex current = resultList_->currentIndex();
    emit matchChosen(shownText_, current.isValid() ? current.row() : 0);
}

bool FindWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Return on the list chooses (activated does not come with every style).
    if (watched == resultList_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([this] { chooseCurrent(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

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
