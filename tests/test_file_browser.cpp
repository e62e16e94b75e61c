#include "TestFiles.h"
#include "FakeDialogs.h"
#include "FakeHelpViewer.h"
#include "FakeMessageBoxes.h"
#include "diskfiles/DiskFileBrowser.h"
#include "diskfiles/SourceViewer.h"
#include "platform/HelpViewer.h"
#include "platform/ProgramCursor.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <fcntl.h>
#include <sys/stat.h>

using namespace vantry;
using namespace vantry::testing;

namespace {

struct timespec mtimeOf(const QString& name)
{
    struct stat st {};
    ::stat(QFile::encodeName(name).constData(), &st);
    return st.st_mtim;
}

// Owns the watches of whenVisible; one still waiting when a test ends is dropped
// with it, so it can never fire into the next test with dead captures.
QObject& watches()
{
    static QObject owner;
    return owner;
}

// Runs f once the widget the program shows modally is visible (polled from the
// nested event loop); f must close it.
void whenVisible(std::function<QWidget*()> find, std::function<void(QWidget*)> f)
{
    auto* timer = new QTimer(&watches());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, find, f] {
        QWidget* w = find();
        if (!w || !w->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        f(w);
    });
    timer->start();
}

// What the viewer showed at one moment.
struct ViewerState {
    QString caption, text, hint;
    int remaining, nextIndex;
    bool visible;
};

} // namespace

class TestFileBrowser : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    QString src_;
    std::unique_ptr<FakeMessageBoxes> boxes_;
    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<SourceViewer> viewer_;
    std::unique_ptr<DiskFileBrowser> browser_;

    QListWidget* list() const { return browser_->findChild<QListWidget*>("FileListBox1"); }
    QStringList listed() const
    {
        QStringList names;
        for (int row = 0; row < list()->count(); ++row)
            names.append(list()->item(row)->text());
        return names;
    }
    void select(const QList<int>& rows, int current)
    {
        list()->clearSelection();
        list()->setCurrentRow(current, QItemSelectionModel::NoUpdate);
        for (int row : rows)
            list()->item(row)->setSelected(true);
    }
    ViewerState viewerState() const
    {
        return {viewer_->windowTitle(), viewer_->memo()->toPlainText(),
                viewer_->findChild<QToolButton*>("NextButton")->toolTip(), viewer_->filesRemaining(),
                viewer_->nextFileIndex(),
                viewer_->isVisible()};
    }
    // Shows the viewer's state when it opens and after every Next until it closes.
    QList<ViewerState> viewAndStepThrough(QPushButton* view)
    {
        QList<ViewerState> states;
        whenVisible([this] { return viewer_.get(); }, [this, &states](QWidget*) {
            auto closeAnyway = qScopeGuard([this] { viewer_->close(); });
            auto* next = viewer_->findChild<QToolButton*>("NextButton");
            states.append(viewerState());
            for (int i = 0; i < 10 && viewer_->isVisible(); ++i) {
                next->click();
                states.append(viewerState());
            }
        });
        view->click();
        return states;
    }
    QString srcFile(const QString& name) const { return src_ + '/' + name; }

private slots:
    void init()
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
        const struct timespec times[2] = {{1100000000, 987654321}, {1100000000, 987654321}};
        for (const char* name : {"a.txt", "B.PAS", "c.pas"})
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(srcFile(name)).constData(), times, 0), 0);
        boxes_ = std::make_unique<FakeMessageBoxes>();
        dialogs_ = std::make_unique<FakeDialogs>();
        viewer_ = std::make_unique<SourceViewer>();
        browser_ = std::make_unique<DiskFileBrowser>(viewer_.get());
        browser_->showDirectory(src_);
    }
    void cleanup()
    {
        qDeleteAll(watches().children());
        browser_.reset();
        viewer_.reset();
        dialogs_.reset();
        boxes_.reset();
        setProgramCursor(CursorSetting::Default);
    }

    void hasItsControls()
    {
        QCOMPARE(browser_->objectName(), "SelFileForm");
        QCOMPARE(browser_->windowTitle(), "Source and  Example Files");
        QCOMPARE(browser_->size(), QSize(575, 449));
        QVERIFY(browser_->font().bold());
        const QList<std::tuple<const char*, QString, QString, QRect>> buttons{
            {"BitBtn2", "&View", "View selected file(s)", {16, 16, 89, 33}},
            {"BtnCopy", "&Copy", "Copy selected file(s)", {16, 56, 89, 33}},
            {"btnHelp", "&Help", "", {16, 96, 89, 33}},
            {"BitBtn3", "E&xit", "Return to Vantry main form", {16, 136, 89, 33}}};
        for (const auto& [name, caption, hint, geometry] : buttons) {
            auto* b = browser_->findChild<QPushButton*>(name);
            QVERIFY2(b, name);
            QCOMPARE(b->text(), caption);
            QCOMPARE(b->toolTip(), hint);
            QCOMPARE(b->geometry(), geometry);
            QVERIFY(!b->icon().isNull());
        }
        QCOMPARE(browser_->findChild<QTreeView*>("DirectoryOutline1")->geometry(), QRect(8, 16, 281, 385));
        QCOMPARE(list()->geometry(), QRect(298, 16, 146, 418));
        QCOMPARE(list()->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(browser_->findChild<QComboBox*>("DriveComboBox1")->geometry(), QRect(8, 411, 281, 22));
        QCOMPARE(browser_->findChild<QWidget*>("Panel1")->geometry(), QRect(0, 0, 457, 449));
        QCOMPARE(browser_->findChild<QWidget*>("Panel2")->geometry(), QRect(457, 0, 118, 449));
    }

    void listsTheOrdinaryFilesAsStored()
    {
        QCOMPARE(browser_->currentDirectory(), src_);
        QCOMPARE(listed(), (QStringList{"a.txt", "B.PAS", "c.pas"}));
        for (int row = 0; row < list()->count(); ++row)
            QVERIFY(!list()->item(row)->icon().isNull());
        auto* tree = browser_->findChild<QTreeView*>("DirectoryOutline1");
        auto* model = qobject_cast<QFileSystemModel*>(tree->model());
        QCOMPARE(model->filePath(tree->currentIndex()), src_);
        auto* drives = browser_->findChild<QComboBox*>("DriveComboBox1");
        QCOMPARE(drives->currentData().toString(), QStorageInfo(src_).rootPath());
    }

    void followsTheTreeAndTheDriveList()
    {
        auto* tree = browser_->findChild<QTreeView*>("DirectoryOutline1");
        auto* model = qobject_cast<QFileSystemModel*>(tree->model());
        tree->setCurrentIndex(model->index(src_ + "/SUB"));
        QCOMPARE(browser_->currentDirectory(), src_ + "/SUB");
        QCOMPARE(listed(), QStringList{"GRID.DPR"});

        auto* drives = browser_->findChild<QComboBox*>("DriveComboBox1");
        const int rootRow = drives->findData("/");
        QVERIFY(rootRow >= 0);
        drives->setCurrentIndex(rootRow == 0 && drives->count() > 1 ? 1 : rootRow);
        drives->setCurrentIndex(rootRow);
        QCOMPARE(browser_->currentDirectory(), "/");
        QCOMPARE(model->filePath(tree->currentIndex()), "/");
        QCOMPARE(tree->isRowHidden(tree->currentIndex().row(), tree->rootIndex()), false);
    }

    void firstFileSelectedAndReturnViews()
    {
        // Selected, not only current: View works at once.
        QCOMPARE(list()->selectedItems().size(), 1);
        QCOMPARE(list()->selectedItems().first()->text(), "a.txt");
        QCOMPARE(list()->currentRow(), 0);
        browser_->show();
        QVERIFY(QTest::qWaitForWindowExposed(browser_.get()));
        QTest::keyClick(list(), Qt::Key_Down);
        QList<ViewerState> states;
        whenVisible([this] { return viewer_.get(); }, [this, &states](QWidget*) {
            states.append(viewerState());
            viewer_->close();
        });
        QTest::keyClick(list(), Qt::Key_Return);
        QTRY_COMPARE(states.size(), 1);
        QCOMPARE(states[0].text, "unit B;");
        QCOMPARE(states[0].caption, "Source Viewer: " + srcFile("B.PAS"));
    }

    void treeShowsTheStartOfEveryName()
    {
        const QString deep = src_ + "/A_DIRECTORY_WITH_A_RATHER_LONG_NAME/AND_ANOTHER_ONE_BELOW_IT_AS_LONG";
        QVERIFY(QDir().mkpath(deep + "/LAST_LEVEL_OF_THEM_ALL"));
        browser_->showDirectory(deep);
        browser_->show();
        QVERIFY(QTest::qWaitForWindowExposed(browser_.get()));
        auto* tree = browser_->findChild<QTreeView*>("DirectoryOutline1");
        // The levels load in the background: the deepest becomes current once it has.
        QTRY_COMPARE(qobject_cast<QFileSystemModel*>(tree->model())->filePath(tree->currentIndex()), deep);
        // Wide enough to scroll sideways once every level has loaded; yet at its start.
        auto* model = qobject_cast<QFileSystemModel*>(tree->model());
        QTRY_COMPARE(model->filePath(tree->currentIndex()), deep);
        QTRY_VERIFY(tree->horizontalScrollBar()->maximum() > 0);
        QCoreApplication::processEvents(); // the scroll that keeps the current directory in sight, after each load
        QCOMPARE(tree->horizontalScrollBar()->value(), 0);
    }

    void viewWithoutSelection()
    {
        list()->clearSelection();
        boxes_->expect(BoxKind::Error, "No file selected");
        browser_->findChild<QPushButton*>("BitBtn2")->click();
        QCOMPARE(boxes_->count(), 1);
        QCOMPARE(boxes_->last().kind, BoxKind::Error);
        QCOMPARE(boxes_->last().text, "No file selected");
    }

    void viewsTheSelectedFilesInListOrder()
    {
        select({2, 0, 1}, 1);
        const QList<ViewerState> states = viewAndStepThrough(browser_->findChild<QPushButton*>("BitBtn2"));
        QCOMPARE(boxes_->count(), 0);
        QCOMPARE(states.size(), 4);
        // The caption names the file on screen, whichever row has the focus.
        QCOMPARE(states[0].caption, "Source Viewer: " + srcFile("a.txt"));
        QCOMPARE(states[0].text, "read me");
        QCOMPARE(states[0].hint, "View next file");
        QCOMPARE(states[0].remaining, 2);
        QCOMPARE(states[0].nextIndex, 1);
        QCOMPARE(states[1].text, "unit B;");
        QCOMPARE(states[1].caption, "Source Viewer: " + srcFile("B.PAS"));
        QCOMPARE(states[1].hint, "View next file");
        QCOMPARE(states[1].remaining, 1);
        QCOMPARE(states[2].text, "unit c;");
        QCOMPARE(states[2].hint, "Return to file list");
        QCOMPARE(states[2].remaining, 0);
        QCOMPARE(states[2].nextIndex, 3);
        QCOMPARE(states[2].caption, "Source Viewer: " + srcFile("c.pas"));
        QVERIFY(states[2].visible);
        QVERIFY(!states[3].visible);
        QVERIFY(viewer_->fileList().isEmpty());
    }

    void viewsOneOrTwoFiles()
    {
        select({1}, 1);
        QList<ViewerState> states = viewAndStepThrough(browser_->findChild<QPushButton*>("BitBtn2"));
        QCOMPARE(states.size(), 2);
        QCOMPARE(states[0].hint, "Return to file list");
        QVERIFY(!states[1].visible);

        select({0, 2}, 1); // the current row is not selected
        states = viewAndStepThrough(browser_->findChild<QPushButton*>("BitBtn2"));
        QCOMPARE(states.size(), 3);
        QCOMPARE(states[0].caption, "Source Viewer: " + srcFile("a.txt"));
        QCOMPARE(states[0].hint, "View next file");
        QCOMPARE(states[1].text, "unit c;");
        QCOMPARE(states[1].hint, "Return to file list");
        QVERIFY(!states[2].visible);
    }

    void doubleClickViews()
    {
        browser_->show();
        QVERIFY(QTest::qWaitForWindowExposed(browser_.get()));
        QList<ViewerState> states;
        whenVisible([this] { return viewer_.get(); }, [this, &states](QWidget*) {
            states.append(viewerState());
            viewer_->close();
        });
        const QRect rect = list()->visualItemRect(list()->item(2));
        // A press first, as a real double click begins with one.
        QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
        QTRY_COMPARE(states.size(), 1);
        QCOMPARE(states[0].text, "unit c;");
        QCOMPARE(states[0].caption, "Source Viewer: " + srcFile("c.pas"));
    }

    void viewOfAFileDeletedSinceListed()
    {
        select({0}, 0);
        QVERIFY(QFile::remove(srcFile("a.txt")));
        bool shown = false;
        whenVisible([this] { return viewer_.get(); }, [&shown](QWidget* w) {
            shown = true;
            w->close();
        });
        boxes_->expect(BoxKind::Error, "Cannot open file");
        browser_->findChild<QPushButton*>("BitBtn2")->click();
        QVERIFY(!shown);
        QCOMPARE(boxes_->count(), 1);
        QCOMPARE(boxes_->last().kind, BoxKind::Error);
        QCOMPARE(boxes_->last().text, "Cannot open file " + srcFile("a.txt"));
        QVERIFY(viewer_->fileList().isEmpty());
    }

    void copiesIntoANewDirectoryAfterYes()
    {
        Dialogs::install(nullptr); // the real directory choice
        FakeHelpViewer help;
        const QString target = root_.path() + "/copies/new";
        QString caption, startDirectory;
        bool stayedAfterNo = false, hasHelp = false;
        whenVisible([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); },
                    [&](QWidget* w) {
                        auto* dialog = static_cast<QFileDialog*>(w);
                        auto closeAnyway = qScopeGuard([dialog] { dialog->reject(); });
                        caption = dialog->windowTitle();
                        startDirectory = dialog->directory().absolutePath();
                        if (auto* buttons = dialog->findChild<QDialogButtonBox*>()) {
                            if (QPushButton* b = buttons->button(QDialogButtonBox::Help)) {
                                hasHelp = true;
                                b->click();
                            }
                        }
                        // Entered, then chosen with the dialog's button, as a person does.
                        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(target);
                        QPushButton* choose = dialog->findChild<QPushButton*>("chooseButton");
                        QVERIFY(choose && choose->isEnabled());
                        boxes_->queueAnswer(BoxAnswer::No);
                        QTest::mouseClick(choose, Qt::LeftButton);
                        stayedAfterNo = dialog->isVisible() && !QFileInfo::exists(target);
                        boxes_->queueAnswer(BoxAnswer::Yes);
                        QTest::mouseClick(choose, Qt::LeftButton);
                        closeAnyway.dismiss();
                    });
        select({0, 1}, 0);
        boxes_->expect(BoxKind::Information);
        browser_->findChild<QPushButton*>("BtnCopy")->click();

        QCOMPARE(caption, "Select Directory");
        QCOMPARE(startDirectory, src_);
        QVERIFY(hasHelp);
        QCOMPARE(help.contexts, QList<int>{500});
        QVERIFY(stayedAfterNo);
        QCOMPARE(boxes_->count(), 3);
        QCOMPARE(boxes_->shown()[0].text, "The specified directory does not exist. Create it?");
        QCOMPARE(boxes_->shown()[1].text, "The specified directory does not exist. Create it?");
        QCOMPARE(boxes_->last().kind, BoxKind::Information);
        QCOMPARE(boxes_->last().text, "2 files copied");
        for (const char* name : {"a.txt", "B.PAS"}) {
            QCOMPARE(readAll(target + '/' + name), readAll(srcFile(name)));
            QCOMPARE(mtimeOf(target + '/' + name).tv_sec, time_t(1100000000));
            QCOMPARE(mtimeOf(target + '/' + name).tv_nsec, 987654321L);
        }
        QCOMPARE(QDir(target).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{"B.PAS", "a.txt"}));
        QCOMPARE(programCursor(), CursorSetting::Default);
    }

    void copyOverwritesAnExistingFile()
    {
        const QString target = root_.path() + "/other";
        QVERIFY(QDir().mkpath(target));
        write(target + "/B.PAS", "an old version of unit B");
        dialogs_->queueDirectory(target);
        select({1}, 1);
        boxes_->expect(BoxKind::Information);
        browser_->findChild<QPushButton*>("BtnCopy")->click();
        QCOMPARE(readAll(target + "/B.PAS"), QByteArray("unit B;"));
        QCOMPARE(boxes_->last().text, "1 files copied");
        QCOMPARE(dialogs_->directoryRequests().size(), 1);
        QCOMPARE(dialogs_->directoryRequests()[0].helpContext, 500);
    }

    void cancelledCopyDoesNothing()
    {
        dialogs_->queueDirectory(QString());
        select({0, 1, 2}, 0);
        browser_->findChild<QPushButton*>("BtnCopy")->click();
        QCOMPARE(boxes_->count(), 0);
        QCOMPARE(QDir(root_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"ISSUE07"});
        QCOMPARE(programCursor(), CursorSetting::Default);
    }

    void copyIntoTheSourceDirectoryFails()
    {
        dialogs_->queueDirectory(src_);
        select({0, 1}, 0);
        boxes_->expect(BoxKind::Stop);
        browser_->findChild<QPushButton*>("BtnCopy")->click();
        QCOMPARE(boxes_->count(), 1);
        QCOMPARE(boxes_->last().kind, BoxKind::Stop);
        QCOMPARE(boxes_->last().text, "Cannot create file " + srcFile("a.txt") + ".");
        QCOMPARE(readAll(srcFile("a.txt")), QByteArray("read me"));
        QCOMPARE(readAll(srcFile("B.PAS")), QByteArray("unit B;"));
        QCOMPARE(QDir(src_).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{".hidden", "B.PAS", "a.txt", "c.pas"}));
        QCOMPARE(programCursor(), CursorSetting::Default);
    }

    void helpAndExit()
    {
        FakeHelpViewer help;
        browser_->findChild<QPushButton*>("btnHelp")->click();
        QCOMPARE(help.contexts, QList<int>{340});
        browser_->show();
        QVERIFY(QTest::qWaitForWindowExposed(browser_.get()));
        QCOMPARE(QApplication::focusWidget(), list());
        browser_->findChild<QPushButton*>("BitBtn3")->click();
        QVERIFY(!browser_->isVisible());
    }
};

QTEST_MAIN(TestFileBrowser)
#include "test_file_browser.moc"
