/*
 * Shows the articles of a Query as a table in a window of its own and keeps it in step with the
 * main window. Table rows follow the order shown, while the signals sent out carry places in the
 * main window's list, so rows pass through the model's listPosition on the way out and
 * rowOfListPosition on the way in. Header clicks and the sort box both end in sortChosen, which
 * alone starts a sort here and puts both controls back when it is stopped or fails. A reset of the
 * model refreshes the count, the note and the sort box, and asks for reading ahead after the next
 * paint.
 */
#include "results/ResultListWindow.h"
#include "data/Query.h"
#include "widgets/Guard.h"
#include "widgets/HelpViewer.h"
#include "widgets/ProgramCursor.h"
#include "widgets/ProgressDialogs.h"
#include "widgets/ScreenFit.h"
#include "results/ResultListModel.h"
#include "results/ResultTableView.h"

#include <QAction>
#include <QMenu>

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>

#include <algorithm>

namespace vantry {

namespace {
constexpr int HelpContext = 380;
// Widths in average characters: numbers narrow, the title takes what is left.
constexpr int ColumnChars[ListColumnCount] = {6, 16, 8, 8, 40, 28};
} // namespace

ResultListWindow::ResultListWindow(Query* articles, const AuthorList& authors, QWidget* parent)
    : QWidget(parent, Qt::Window), articles_(articles)
{
    setObjectName(QStringLiteral("FormResultList"));
    setWindowTitle(QStringLiteral("Result List"));
    setAccessibleName(windowTitle());

    // The model keeps a reference to the authors, not a copy, so the caller's list must outlive
    // this window.
    model_ = new ResultListModel(articles, authors, this);

    countLabel_ = new QLabel(this);
    countLabel_->setObjectName(QStringLiteral("LabelListCount"));
    countLabel_->setTextFormat(Qt::PlainText);

    auto* sortLabel = new QLabel(QStringLiteral("&Sort by:"), this);
    sortLabel->setObjectName(QStringLiteral("LabelListSort"));
    sortBox_ = new QComboBox(this);
    sortBox_->setObjectName(QStringLiteral("ComboListSort"));
    sortBox_->setAccessibleName(QStringLiteral("Sort by"));
    // Each entry carries its column number as data, and -1 stands for no column, just as in the
    // model's sortColumn(). That lets findData(sortColumn()) find the entry in every case.
    sortBox_->addItem(QStringLiteral("Main window's order"), -1);
    for (int column = 0; column < ListColumnCount; ++column)
        sortBox_->addItem(model_->headerData(column, Qt::Horizontal).toString(), column);
    sortLabel->setBuddy(sortBox_);

    table_ = new ResultTableView(this);
    table_->setObjectName(QStringLiteral("GridResultList"));
    table_->setAccessibleName(QStringLiteral("Articles"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab then leaves the table for the sort box instead of walking through the cells.
    table_->setTabKeyNavigation(false);
    table_->setWordWrap(false);
    table_->setAlternatingRowColors(true);
    table_->verticalHeader()->hide();
    // Fixed heights and widths: nothing is measured over all rows.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The model after the heights: changing them later walks every row's section.
    table_->setModel(model_);
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    // A further click after ascending and descending clears the mark. It reaches sortChosen as
    // column -1, which is the main window's order.
    header->setSortIndicatorClearable(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSortIndicatorShown(true);
    header->setSectionsClickable(true);
    // Room for the caption and its sort mark as well, however wide the header's font is.
    const int charWidth = fontMetrics().averageCharWidth();
    for (int column = 0; column < ListColumnCount; ++column) {
        const int caption = header->fontMetrics().horizontalAdvance(model_->headerData(column, Qt::Horizontal).toString());
        // With an average character of 7 pixels, a column of 6 characters asks for 6 * 7 + 12 =
        // 54. A caption 35 pixels wide asks for 35 + 40 = 75, so the caption decides.
        table_->setColumnWidth(column, std::max(ColumnChars[column] * charWidth + 12, caption + 40));
    }

    noteLabel_ = new QLabel(this);
    noteLabel_->setObjectName(QStringLiteral("LabelListNote"));
    noteLabel_->setTextFormat(Qt::PlainText);
    copyButton_ = new QPushButton(QStringLiteral("&Copy citation"), this);
    copyButton_->setObjectName(QStringLiteral("BtnListCopy"));
    copyButton_->setToolTip(QStringLiteral("Copy the citations of the chosen rows (Ctrl+C, Ctrl+Shift+C)"));
    goButton_ = new QPushButton(QStringLiteral("&Go To"), this);
    goButton_->setObjectName(QStringLiteral("BtnListGo"));
    goButton_->setToolTip(QStringLiteral("Show the chosen article in the main window"));
    closeButton_ = new QPushButton(QStringLiteral("Close"), this);
    closeButton_->setObjectName(QStringLiteral("BtnListClose"));

    auto* layout = new QGridLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(countLabel_, 1);
    top->addWidget(sortLabel);
    top->addWidget(sortBox_);
    layout->addLayout(top, 0, 0);
    layout->addWidget(table_, 1, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(noteLabel_, 1);
    buttons->addWidget(goButton_);
    buttons->addWidget(copyButton_);
    buttons->addWidget(closeButton_);
    layout->addLayout(buttons, 2, 0);
    // Set by hand because Qt's default follows the order of creation, which would put the sort box
    // before the table.
    setTabOrder(table_, sortBox_);
    setTabOrder(sortBox_, goButton_);
    setTabOrder(goButton_, copyButton_);
    setTabOrder(copyButton_, closeButton_);

    // Margins, both frame edges, the vertical scroll bar and the columns added up, so that the
    // window opens with the columns in view. It is then fitted to the screen, which may make it
    // smaller.
    int width = layout->contentsMargins().left() + layout->contentsMargins().right() + 2 * table_->frameWidth()
        + table_->verticalScrollBar()->sizeHint().width() + 4;
    for (int column = 0; column < ListColumnCount; ++column)
        width += table_->columnWidth(column);
    resize(width, 420);
    keepInsideScreen(this);

    // Connected after the first setSortIndicator above, so building the window starts no sort.
    connectGuarded(header, &QHeaderView::sortIndicatorChanged, this,
                   [this](int column, Qt::SortOrder order) { sortChosen(column, order); });
    // Keys and the wheel on the closed box only show a choice: it is sorted by once
    // chosen (Return, leaving the box, or a click in its list), not at every step.
    connectGuarded(sortBox_, &QComboBox::activated, this, [this](int) {
        // The flag is set only while filterSortBox hands the box a key or wheel event, and the box
        // emits activated within that call. A click in the open list comes with the flag off and
        // sorts at once.
        if (sortBoxStepping_)
            sortPending_ = true;
        else
            applySortBoxChoice();
    });
    sortBox_->installEventFilter(this);
    // Activation is Return, or a double click under the platform's usual hint.
    connectGuarded(table_, &QTableView::activated, this, [this](const QModelIndex&) { chooseCurrent(); });
    connectGuarded(goButton_, &QPushButton::clicked, this, [this] { chooseCurrent(); });
    connectGuarded(copyButton_, &QPushButton::clicked, this, [this] { emit copyWanted(chosenPositions()); });
    connectGuarded(table_, &ResultTableView::copyWanted, this, [this] { emit copyWanted(chosenPositions()); });
    connectGuarded(table_, &ResultTableView::menuWanted, this,
                   [this](const QModelIndex& index, const QPoint& at) { showMenu(index, at); });
    // The window-wide shortcut works with the focus on the box or a button too, not just in the
    // table.
    auto* copyAction = new QAction(this);
    copyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    copyAction->setShortcutContext(Qt::WindowShortcut);
    addAction(copyAction);
    connectGuarded(copyAction, &QAction::triggered, this, [this] { emit copyWanted(chosenPositions()); });
    connectGuarded(closeButton_, &QPushButton::clicked, this, [this] { close(); });
    connectGuarded(articles_, &Query::currentRowChanged, this, [this] { showCurrentArticle(); });
    connectGuarded(model_, &QAbstractItemModel::modelReset, this, [this] {
        // Moving the mark emits sortIndicatorChanged, which would lead back into sortChosen in the
        // middle of a reset. The box needs no blocker: setCurrentIndex does not emit activated.
        const QSignalBlocker blocker(table_->horizontalHeader());
        if (model_->sortColumn() < 0)
            table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        sortBox_->setCurrentIndex(sortBox_->findData(model_->sortColumn()));
        showCount();
        noteLabel_->clear();
        keysWanted_ = true;
    });
    // A scroll area paints on its viewport, so the Paint event that eventFilter waits for never
    // arrives at the table itself.
    table_->viewport()->installEventFilter(this);
    // The connections above answer only later changes, so the first state is shown by hand.
    showCount();
    showCurrentArticle();
    table_->setFocus();
}

// Expands the selection's ranges to rows, then maps these to list places. The result follows the
// order shown, so in a sorted list the places need not rise: rows 2 and 3 may give 40 and 7.
std::vector<int> ResultListWindow::chosenPositions() const
{
    std::vector<int> rows;
    for (const QItemSelectionRange& range : table_->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    // Ranges come in no fixed order, and two ranges can cover the same row in different columns.
    // Sorting first brings equal rows together, which std::unique needs.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<int> positions;
    positions.reserve(rows.size());
    for (int row : rows)
        if (const int position = model_->listPosition(row); position >= 0)
            positions.push_back(position);
    return positions;
}

void ResultListWindow::showNote(const QString& text) { noteLabel_->setText(text); }

void ResultListWindow::setDragData(std::function<QMimeData*(const std::vector<int>&)> make)
{
    // The selection is read when the drag asks for its data, not when the function is set. An
    // empty selection or an empty function gives null.
    table_->dragData = [this, make = std::move(make)]() -> QMimeData* {
        const std::vector<int> positions = chosenPositions();
        return positions.empty() || !make ? nullptr : make(positions);
    };
}

void ResultListWindow::showMenu(const QModelIndex& index, const QPoint& globalPos)
{
    // A click outside the chosen rows chooses that row alone, as file managers do.
    if (!table_->selectionModel()->isRowSelected(index.row(), {}))
        table_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // View and Go To act on the clicked row alone, Copy and Export on the whole selection.
    const int position = model_->listPosition(index.row());
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupListMenu"));
    QAction* copy = menu.addAction(QStringLiteral("&Copy citation"));
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    QAction* exportChosen = menu.addAction(QStringLiteral("&Export…"));
    exportChosen->setToolTip(QStringLiteral("The chosen rows' citations into a file"));
    menu.addSeparator();
    QAction* view = menu.addAction(QStringLiteral("&View"));
    QAction* go = menu.addAction(QStringLiteral("&Go To"));
    // Blocks until the menu closes and gives null when it is dismissed, which matches none of the
    // branches below.
    const QAction* chosen = menu.exec(globalPos);
    if (chosen == copy)
        emit copyWanted(chosenPositions());
    else if (chosen == exportChosen)
        emit exportWanted(chosenPositions());
    else if (chosen == view)
        emit viewWanted(position);
    else if (chosen == go)
        emit articleChosen(position);
}

void ResultListWindow::showCount()
{
    const int count = model_->rowCount();
    countLabel_->setText(count == 1 ? QStringLiteral("1 article") : QStringLiteral("%1 articles").arg(count));
    goButton_->setEnabled(count > 0);
    copyButton_->setEnabled(count > 0);
}

void ResultListWindow::showCurrentArticle()
{
    // The query counts in the main window's order, the table in the order shown. A negative row
    // means the current article has no place here, and then nothing stays selected.
    const int row = model_->rowOfListPosition(articles_->currentIndex());
    if (row < 0) {
        table_->clearSelection();
        return;
    }
    // Keeps the column the user was in, so a change of article does not move the current cell
    // sideways.
    const QModelIndex index = model_->index(row, table_->currentIndex().isValid() ? table_->currentIndex().column() : 0);
    table_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table_->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

// Shows the wanted order first, then sorts the model. Until the sort succeeds the controls are
// ahead of the model, so every way out without a sorted list must call showModelOrder.
void ResultListWindow::sortChosen(int column, Qt::SortOrder order)
{
    {
        // The header and the box show the same order, whichever was used.
        const QSignalBlocker headerBlocker(table_->horizontalHeader());
        table_->horizontalHeader()->setSortIndicator(column, order);
    }
    // The main window's order has no direction: -1 descending equals -1 ascending and needs no new
    // sort. For a real column both the column and the direction must match.
    if (column == model_->sortColumn() && (column < 0 || order == model_->sortOrder()))
        return;
    // Takes the header and the box back to the order the model really has, which a stopped or
    // failed sort leaves unchanged.
    const auto showModelOrder = [this] {
        const QSignalBlocker headerBlocker(table_->horizontalHeader());
        table_->horizontalHeader()->setSortIndicator(model_->sortColumn(), model_->sortOrder());
        sortBox_->setCurrentIndex(sortBox_->findData(model_->sortColumn()));
    };
    // Window-modal, so the main window and this one take no input meanwhile (nor a
    // close): only Cancel can be pressed. Shown only when the sort takes a while.
    const std::unique_ptr<Progress> progress = ProgressDialogs::current().begin(
        this, {QStringLiteral("ProgressListSort"), QStringLiteral("Sorting the list"), windowTitle(),
               QStringLiteral("Sorting the list...")});
    bool sorted = false;
    setProgramCursor(CursorSetting::HourGlass);
    try {
        // A false answer from report stops the sort, and sortWithProgress then returns false. The
        // lambda's reference is good because progress lives until the end of this method.
        sorted = model_->sortWithProgress(column, order,
                                          [&progress](qint64 done, qint64 total) { return progress->report(done, total); });
    } catch (...) {
        // The hourglass is set for the whole program, so it has to be taken back before the error
        // goes on to the caller.
        setProgramCursor(CursorSetting::Default);
        showModelOrder();
        throw;
    }
    setProgramCursor(CursorSetting::Default);
    if (!sorted) {
        showModelOrder();
        return;
    }
    // The rows have moved, so the current article is found again and centred. This replaces a
    // selection of several rows by that one row.
    showCurrentArticle();
}

void ResultListWindow::applySortBoxChoice()
{
    // Cleared before the sort: the progress window may take the focus from the box, and a FocusOut
    // that still found a choice pending would start a second sort.
    sortPending_ = false;
    // The box offers no direction, so choosing a column that its header shows descending sorts it
    // ascending.
    sortChosen(sortBox_->currentData().toInt(), Qt::AscendingOrder);
}

// Puts off sorting while the user steps through the closed box. Three presses of Down emit
// activated three times but only mark a choice as pending; Return or leaving the box then sorts
// once. True means the event is used up here.
bool ResultListWindow::filterSortBox(QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::Wheel && event->type() != QEvent::FocusOut)
        return false; // (the box makes its list when first asked for it, with events of its own)
    const bool popupShown = sortBox_->view()->isVisible();
    if (event->type() == QEvent::FocusOut && sortPending_) {
        // False is still returned afterwards, so that the box gets its own FocusOut.
        guarded([this] { applySortBoxChoice(); });
        return false;
    }
    if (event->type() == QEvent::KeyPress && !popupShown) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // With nothing pending, Return goes on to the box as usual. With a choice pending it is
        // used up by the sort.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (!sortPending_)
                return false;
            guarded([this] { applySortBoxChoice(); });
            return true;
        }
    }
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::Wheel) && !popupShown) {
        // The box's own handling, with what it activates held back.
        sortBoxStepping_ = true;
        // Calling event() directly bypasses the event filters, so this one is not entered again.
        // Returning true afterwards keeps the box from getting the same event twice, which would
        // move it two entries for one key press.
        const bool handled = static_cast<QObject*>(sortBox_)->event(event);
        sortBoxStepping_ = false;
        return handled || event->isAccepted();
    }
    return false;
}

void ResultListWindow::chooseCurrent()
{
    // Uses the current cell, not the selection. Without one the row is -1, the model has no place
    // for it, and nothing is emitted.
    const int position = model_->listPosition(table_->currentIndex().row());
    if (position >= 0)
        emit articleChosen(position);
}

// The scroll bar reaches any row of the main window's list in one drag: once the first
// screen is shown, the list's keys are read ahead so that a far jump is one short seek.
bool ResultListWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sortBox_)
        return filterSortBox(event);
    if (keysWanted_ && event->type() == QEvent::Paint && watched == table_->viewport()) {
        // Cleared at once so that further paints do not ask again; the next model reset sets it
        // anew.
        keysWanted_ = false;
        // The filter sees the Paint event before the viewport has drawn, so the reading is queued
        // to run after it. With this window as context, the call is dropped if the window is
        // destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Only the query's own order reads its rows through the query's keys; a sorted
                // model already holds each row's id.
                if (model_->sortColumn() < 0)
                    articles_->readKeysAhead();
                guarded([this] { model_->readTypeAheadTextsAhead(); });
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

// Receives the keys that the focused child left unhandled, which is how Escape and F1 work from
// the table, the box and the buttons alike.
void ResultListWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        guarded([] { showHelp(HelpContext); });
        return;
    }
    // Return on a button presses it, as in a dialog; the table handles its own.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() == closeButton_) {
        close();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() == goButton_) {
        chooseCurrent();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vantry
