/*
 * Sets up a disk-file browser with its viewer over a freshly written source directory, and drives
 * the viewer while it is shown modally. Because a modal call does not return until its window
 * closes, a test first registers a watch with whenVisible and then triggers the call; a timer runs
 * the watch from inside the nested event loop. The watches belong to one shared owner outside the
 * fixture, so tearDownBrowser has to clear them itself.
 */
#include "FileBrowserFixture.h"
#include "TestFiles.h"
#include "widgets/ProgramCursor.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <fcntl.h>
#include <sys/stat.h>

namespace vantry::testing {
namespace {

// Owns the watches of whenVisible.
QObject& watches()
{
    static QObject owner;
    return owner;
}

} // namespace

struct timespec mtimeOf(const QString& name)
{
    struct stat st {};
    ::stat(QFile::encodeName(name).constData(), &st);
    return st.st_mtim;
}

void whenVisible(std::function<QWidget*()> find, std::function<void(QWidget*)> f)
{
    auto* timer = new QTimer(&watches());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, find, f] {
        QWidget* w = find();
        if (!w || !w->isVisible())
            return;
        // Stopped before f runs, since f may process events and the timer would then call it a
        // second time. Deletion is deferred because the running lambda belongs to the timer.
        timer->stop();
        timer->deleteLater();
        f(w);
    });
    timer->start();
}

void FileBrowserFixture::setUpBrowser()
{
    QVERIFY(root_.isValid());
    QDir(root_.path()).removeRecursively();
    src_ = root_.path() + "/ISSUE07/GRIDS";
    QVERIFY(QDir().mkpath(src_ + "/SUB"));
    write(srcFile("c.pas"), "unit c;");
    write(srcFile("a.txt"), "read me");
    write(srcFile("B.PAS"), "unit B;");
    write(srcFile(".hidden"), "x");
    write(src_ + "/SUB/GRID.DPR", "program grid;");
    // Access and modification time, with a nanosecond part, so that a loss of precision can be
    // noticed too. They are set after the writing, which would change them again.
    const struct timespec times[2] = {{1100000000, 987654321}, {1100000000, 987654321}};
    for (const char* name : {"a.txt", "B.PAS", "c.pas"})
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(srcFile(name)).constData(), times, 0), 0);
    boxes_ = std::make_unique<FakeMessageBoxes>();
    dialogs_ = std::make_unique<FakeDialogs>();
    viewer_ = std::make_unique<SourceViewer>();
    browser_ = std::make_unique<DiskFileBrowser>(viewer_.get());
    browser_->showDirectory(src_);
}

void FileBrowserFixture::tearDownBrowser()
{
    // Waiting watches go first, as their functions may refer to the fixture's widgets. The browser
    // was given a pointer to the viewer, so it goes before the viewer.
    qDeleteAll(watches().children());
    browser_.reset();
    viewer_.reset();
    dialogs_.reset();
    boxes_.reset();
    setProgramCursor(CursorSetting::Default);
}

QListWidget* FileBrowserFixture::list() const { return browser_->findChild<QListWidget*>("FileListBox1"); }

QStringList FileBrowserFixture::listed() const
{
    QStringList names;
    for (int row = 0; row < list()->count(); ++row)
        names.append(list()->item(row)->text());
    return names;
}

void FileBrowserFixture::select(const QList<int>& rows, int current)
{
    list()->clearSelection();
    // NoUpdate moves the current row without selecting it, so the current row may lie outside the
    // selection.
    list()->setCurrentRow(current, QItemSelectionModel::NoUpdate);
    for (int row : rows)
        list()->item(row)->setSelected(true);
}

ViewerState FileBrowserFixture::viewerState() const
{
    return {viewer_->windowTitle(), viewer_->memo()->toPlainText(),
            viewer_->findChild<QToolButton*>("NextButton")->toolTip(), viewer_->filesRemaining(),
            viewer_->nextFileIndex(), viewer_->isVisible()};
}

QList<ViewerState> FileBrowserFixture::viewAndStepThrough(QPushButton* view)
{
    QList<ViewerState> states;
    whenVisible([this] { return viewer_.get(); }, [this, &states](QWidget*) {
        // Closes the viewer however the function ends; left open after the ten clicks, it would
        // keep view->click() below from returning.
        auto closeAnyway = qScopeGuard([this] { viewer_->close(); });
        auto* next = viewer_->findChild<QToolButton*>("NextButton");
        states.append(viewerState());
        for (int i = 0; i < 10 && viewer_->isVisible(); ++i) {
            next->click();
            // Recorded after the click, so when Next closes the viewer the last state has visible
            // set to false.
            states.append(viewerState());
        }
    });
    view->click();
    return states;
}

} // namespace vantry::testing
