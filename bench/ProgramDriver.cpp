/*
 * Drives the real program through its own widgets and times single operations in milliseconds,
 * answering its dialogs in place of a person. Callers either hold a ProgramSession, which starts
 * the program once and then takes clicks, tab changes and queries, or call a free function that
 * builds and removes its own windows. Controls are found by object name, and a failed start-up or
 * missing control ends the process with code 3. Where a click opens a blocking dialog, the answer
 * is queued before the click and runs from the dialog's event loop. Calls to settle() keep
 * leftover events out of the next timing.
 */
#include "ProgramDriver.h"
#include "Measure.h"

#include "widgets/SplashWindow.h"
#include "app/Startup.h"
#include "browser/MainWindow.h"
#include "diskfiles/DiskFileBrowser.h"
#include "diskfiles/SourceViewer.h"
#include "widgets/ProgramCursor.h"
#include "query/QueryDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

namespace vantry::bench {
namespace {

// Runs `action` once `window` is visible, from the event loop the window's modal
// showing runs; gives up after a while instead of hanging.
void whenVisible(QWidget* window, std::function<void()> action, int tries = 1000)
{
    // Each try is one zero-delay timer, so the limit counts event-loop turns, not time: the
    // default of 1000 allows 1001 checks. `window` is the timer's context object, so destroying it
    // drops the action.
    QTimer::singleShot(0, window, [window, action = std::move(action), tries]() mutable {
        if (window->isVisible()) {
            action();
        } else if (tries > 0) {
            whenVisible(window, std::move(action), tries - 1);
        } else {
            std::fprintf(stderr, "bench: %s was never shown\n", qPrintable(window->objectName()));
            std::exit(3);
        }
    });
}

template <class T>
T* child(QObject* parent, const char* name)
{
    // The search covers the whole tree below `parent`, and both class and object name must match.
    // Exiting on a miss lets callers use the result without a null check.
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found) {
        std::fprintf(stderr, "bench: no control %s\n", name);
        std::exit(3);
    }
    return found;
}

void tearDown(MainWindow* form)
{
    delete form;
    closeVisibleSplashes();
    // Runs the deletes and events the two steps above left behind; the cursor is reset after them,
    // so that a change they make does not last into the next start in this process.
    settle();
    setProgramCursor(CursorSetting::Default);
}

} // namespace

BoxAnswer RecordingBoxes::show(const BoxRequest& request)
{
    shown_.append(request);
    return request.kind == BoxKind::Confirmation ? BoxAnswer::Yes : BoxAnswer::Ok;
}

void settle()
{
    // processEvents() alone can leave deferred deletes pending, so they are sent explicitly first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A person presses a button of a window already active and drawn: what its
// showing set going (its activation, the window behind it drawn inactive) is
// done before a timing starts, not counted in the click.
void settleShownWindow(QWidget* window)
{
    // Bounded at 100 turns of at most about 10 ms each; if the window never becomes active, the
    // run goes on regardless.
    for (int tries = 0; tries < 100 && !window->isActiveWindow(); ++tries)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    settle();
}

double timeStartUp(const QString& dir)
{
    const auto start = Clock::now();
    StartedProgram started = startProgram(dir, {});
    if (started.failed()) {
        std::fprintf(stderr, "bench: start-up failed on %s\n", qPrintable(dir));
        std::exit(3);
    }
    started.mainWindow->show();
    // repaint() draws at once, where update() would only queue the drawing and leave it out of the
    // time.
    started.mainWindow->repaint();
    const double ms = millisecondsSince(start);
    tearDown(started.mainWindow);
    return ms;
}

ProgramSession::ProgramSession(const QString& dir)
{
    StartedProgram started = startProgram(dir, {});
    if (started.failed()) {
        std::fprintf(stderr, "bench: start-up failed on %s\n", qPrintable(dir));
        std::exit(3);
    }
    form_ = started.mainWindow;
    queryDialog_ = started.queryDialog;
    form_->show();
    closeVisibleSplashes();
    settle();
}

ProgramSession::~ProgramSession() { tearDown(form_); }

QString ProgramSession::status() const { return child<QLabel>(form_, "StatusLabel")->text(); }

double ProgramSession::click(const char* buttonName)
{
    // Looked up before the clock starts, so the search is not timed. click() runs the connected
    // handlers before it returns, but does nothing on a disabled button.
    QToolButton* button = child<QToolButton>(form_, buttonName);
    const auto start = Clock::now();
    button->click();
    return millisecondsSince(start);
}

double ProgramSession::clickAndPaint(const char* buttonName)
{
    QToolButton* button = child<QToolButton>(form_, buttonName);
    const auto start = Clock::now();
    button->click();
    form_->repaint();
    return millisecondsSince(start);
}

bool ProgramSession::hasAuthorTab(int tab) const { return tab < child<QTabBar>(form_, "TabSetAuthor")->count(); }

double ProgramSession::selectAuthorTabAndPaint(int tab)
{
    auto* tabs = child<QTabBar>(form_, "TabSetAuthor");
    const auto start = Clock::now();
    // Selecting the tab that is already current emits no change, so only the repaint would be
    // timed.
    tabs->setCurrentIndex(tab); // what a click on the tab does
    form_->repaint();
    return millisecondsSince(start);
}

QString ProgramSession::shownArticleId() const { return child<QLabel>(form_, "ArticleIDtext")->text(); }

double ProgramSession::query(const std::function<void(QueryDialog*)>& fill)
{
    Clock::time_point okPressed{};
    bool answered = false;
    QueryDialog* dialog = queryDialog_;
    // Queued first because the click below does not return until the dialog is answered. Filling
    // and settling come before `okPressed` is taken, so neither is counted.
    whenVisible(dialog, [&, dialog] {
        fill(dialog);
        settleShownWindow(dialog);
        QPushButton* ok = child<QPushButton>(dialog, "OKBtn");
        answered = true;
        okPressed = Clock::now();
        ok->click();
    });
    child<QToolButton>(form_, "BtnQuery")->click();
    form_->repaint();
    const double ms = millisecondsSince(okPressed);
    // Without an answer `okPressed` still holds its zero value and `ms` means nothing, so the run
    // stops here.
    if (!answered) {
        std::fprintf(stderr, "bench: the query dialog was not answered\n");
        std::exit(3);
    }
    settle();
    return ms;
}

void ProgramSession::clear()
{
    child<QToolButton>(form_, "BtnClear")->click();
    settle();
}

// A criterion left ticked by an earlier query (one that failed keeps the dialog
// as it was) would narrow this one too: every box but `kept` is unticked first.
void onlyCriterion(QueryDialog* dialog, const char* kept)
{
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
        if (box->objectName().startsWith(QLatin1String("Check")) && box->objectName() != QLatin1String(kept))
            box->setChecked(false);
}

void chooseArticleType(QueryDialog* dialog, const QString& type)
{
    onlyCriterion(dialog, "CheckArticleType");
    auto* list = child<QComboBox>(dialog, "ArticleType");
    // The text must match an entry exactly, case included; findText() gives -1 otherwise, which
    // leaves the box with no choice.
    list->setCurrentIndex(list->findText(type)); // ticks "Article Type:"
}

void typeKeywordSearch(QueryDialog* dialog, const QString& text)
{
    onlyCriterion(dialog, "CheckKeySearch");
    child<QLineEdit>(dialog, "KeywordSearch")->setText(text); // ticks "Keyword Search:"
}

double timeFirstQueryClick(const QString& dir, int idleMs, int& keywords, long long& bytes)
{
    StartedProgram started = startProgram(dir, {});
    if (started.failed()) {
        std::fprintf(stderr, "bench: start-up failed on %s\n", qPrintable(dir));
        std::exit(3);
    }
    started.mainWindow->show();
    closeVisibleSplashes();
    settle();
    // Taken before the idle time, so `bytes` includes what is read while idling, although the
    // returned time covers the click alone. Where the counter is unavailable both readings are -1
    // and the difference is 0.
    const long long before = bytesRead();
    if (idleMs > 0) {
        // A real event loop, not a sleep, so the program's timers and posted work can run
        // meanwhile.
        QEventLoop idle;
        QTimer::singleShot(idleMs, &idle, &QEventLoop::quit);
        idle.exec();
    }
    QueryDialog* dialog = started.queryDialog;
    Clock::time_point shown{};
    keywords = -1;
    whenVisible(dialog, [&, dialog] {
        dialog->repaint();
        // The clock is read before the byte counter and keyword count, which keeps their cost out
        // of the result.
        shown = Clock::now();
        bytes = bytesRead() - before;
        keywords = child<QComboBox>(dialog, "Keyword")->count();
        child<QPushButton>(dialog, "CancelBtn")->click();
    });
    const auto start = Clock::now();
    child<QToolButton>(started.mainWindow, "BtnQuery")->click();
    // Measured to `shown`, not to now, because the click returns only after the dialog has been
    // cancelled.
    const double ms = std::chrono::duration<double, std::milli>(shown - start).count();
    tearDown(started.mainWindow);
    return ms;
}

double timeBrowserCopy(ScriptedDialogs& dialogs, const QString& sourceDir, const QString& targetDir)
{
    SourceViewer viewer;
    // Declared after the viewer it points to, so it is destroyed first.
    DiskFileBrowser browser(&viewer);
    browser.showDirectory(sourceDir);
    browser.show();
    settle();
    auto* list = child<QListWidget>(&browser, "FileListBox1");
    list->selectAll();
    // Set before the click, as the handler asks for the directory while it runs.
    dialogs.setDirectory(targetDir);
    QPushButton* copy = child<QPushButton>(&browser, "BtnCopy");
    const auto start = Clock::now();
    copy->click();
    const double ms = millisecondsSince(start);
    browser.hide();
    settle();
    return ms;
}

double timeBrowserView(const QString& fileName, qsizetype& shownCharacters)
{
    const QFileInfo info(fileName);
    SourceViewer viewer;
    DiskFileBrowser browser(&viewer);
    browser.showDirectory(info.absolutePath());
    browser.show();
    settle();
    auto* list = child<QListWidget>(&browser, "FileListBox1");
    // Compares the whole name without regard to case; the first match is used.
    const auto items = list->findItems(info.fileName(), Qt::MatchFixedString);
    if (items.isEmpty()) {
        std::fprintf(stderr, "bench: %s is not listed\n", qPrintable(fileName));
        std::exit(3);
    }
    list->clearSelection();
    list->setCurrentItem(items.first());
    items.first()->setSelected(true);

    Clock::time_point shown{};
    whenVisible(&viewer, [&] {
        // One more turn of the loop: the viewer's own placement after showing runs first.
        QTimer::singleShot(0, &viewer, [&] {
            viewer.repaint();
            shown = Clock::now();
            // The count includes the document's closing paragraph mark: an empty file gives 1,
            // "abc" gives 4.
            shownCharacters = viewer.memo()->document()->characterCount();
            viewer.close();
        });
    });
    QPushButton* view = child<QPushButton>(&browser, "BitBtn2");
    const auto start = Clock::now();
    view->click();
    // Valid only if `shown` was set during the click, so the viewer must be painted and closed
    // before click() returns.
    const double ms = std::chrono::duration<double, std::milli>(shown - start).count();
    browser.hide();
    settle();
    return ms;
}

} // namespace vantry::bench
