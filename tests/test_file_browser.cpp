#include "TestFiles.h"
#include "FileBrowserFixture.h"
#include "FakeHelpViewer.h"
#include "FakeMessageBoxes.h"
#include "diskfiles/DiskFileBrowser.h"
#include "diskfiles/SourceViewer.h"
#include "widgets/HelpViewer.h"
#include "widgets/ProgramCursor.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>


using namespace vantry;
using namespace vantry::testing;

class TestFileBrowser : public FileBrowserFixture {
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test function, so the base class sets
    // up and tears down around every case, including one that failed.
    void init() { setUpBrowser(); }
    void cleanup() { tearDownBrowser(); }

    void hasItsControls()
    {
        QCOMPARE(browser_->objectName(), "SelFileForm");
        // The comparison is exact: the title has two blanks before "Example".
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
            // Stops with the missing object name before the pointer is used. Controls are found by
            // objectName, so renaming one breaks the lookups in this and other tests.
            QVERIFY2(b, name);
            QCOMPARE(b->text(), caption);
            QCOMPARE(b->toolTip(), hint);
            QCOMPARE(b->geometry(), geometry);
            QVERIFY(!b->icon().isNull());
        }
        // geometry() is relative to the parent widget, so moving a control into another panel
        // changes these numbers even if it stays at the same place on screen.
        QCOMPARE(browser_->findChild<QTreeView*>("DirectoryOutline1")->geometry(), QRect(8, 16, 281, 385));
        QCOMPARE(list()->geometry(), QRect(298, 16, 146, 418));
        QCOMPARE(list()->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(browser_->findChild<QComboBox*>("DriveComboBox1")->geometry(), QRect(8, 411, 281, 22));
        // The panels stand side by side and fill the form: 457 + 118 = 575 wide, both 449 high.
        QCOMPARE(browser_->findChild<QWidget*>("Panel1")->geometry(), QRect(0, 0, 457, 449));
        QCOMPARE(browser_->findChild<QWidget*>("Panel2")->geometry(), QRect(457, 0, 118, 449));
    }

    void listsTheOrdinaryFilesAsStored()
    {
        QCOMPARE(browser_->currentDirectory(), src_);
        // Names keep their stored case but sort without regard to it; by character code B.PAS
        // would come first. The subdirectory SUB is not among them.
        QCOMPARE(listed(), (QStringList{"a.txt", "B.PAS", "c.pas"}));
        for (int row = 0; row < list()->count(); ++row)
            QVERIFY(!list()->item(row)->icon().isNull());
        auto* tree = browser_->findChild<QTreeView*>("DirectoryOutline1");
        auto* model = qobject_cast<QFileSystemModel*>(tree->model());
        // The tree, the file list and the drive list have to agree from the start, before the user
        // has chosen anything.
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
        // QComboBox emits currentIndexChanged only when the index really changes. If "/" is row 0
        // and there are other drives, row 1 is chosen first, so that the next line is a change
        // back to row 0.
        drives->setCurrentIndex(rootRow == 0 && drives->count() > 1 ? 1 : rootRow);
        drives->setCurrentIndex(rootRow);
        QCOMPARE(browser_->currentDirectory(), "/");
        QCOMPARE(model->filePath(tree->currentIndex()), "/");
        // The root directory has to be a visible row of its own in the tree, not merely the parent
        // of the rows shown.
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
        // Moves from a.txt to B.PAS, so the test can tell viewing the selected file from viewing
        // the first one.
        QTest::keyClick(list(), Qt::Key_Down);
        QList<ViewerState> states;
        // Registered before Return is pressed, so that the viewer's appearance is not missed. The
        // state is taken before close(), while the file is still on screen.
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
        // Three long nested names make the tree wider than its view, and opening the middle one
        // would tempt it to scroll right to show the current entry.
        browser_->showDirectory(deep);
        browser_->show();
        QVERIFY(QTest::qWaitForWindowExposed(browser_.get()));
        auto* tree = browser_->findChild<QTreeView*>("DirectoryOutline1");
        // The levels load in the background: the deepest becomes current once it has.
        QTRY_COMPARE(qobject_cast<QFileSystemModel*>(tree->model())->filePath(tree->currentIndex()), deep);
        // Wide enough to scroll sideways once every level has loaded; yet at its start.
        auto* model = qobject_cast<QFileSystemModel*>(tree->model());
        QTRY_COMPARE(model->filePath(tree->currentIndex()), deep);
        // Without this wait the check below would prove nothing: a scroll bar with no range is at
        // 0 anyway.
        QTRY_VERIFY(tree->horizontalScrollBar()->maximum() > 0);
        QCoreApplication::processEvents(); // the scroll that keeps the current directory in sight, after each load
        QCOMPARE(tree->horizontalScrollBar()->value(), 0);
    }

    void viewWithoutSelection()
    {
        list()->clearSelection();
        // The expected box is announced before the click that brings it up.
        boxes_->expect(BoxKind::Error, "No file selected");
        browser_->findChild<QPushButton*>("BitBtn2")->click();
        QCOMPARE(boxes_->count(), 1);
        QCOMPARE(boxes_->last().kind, BoxKind::Error);
        QCOMPARE(boxes_->last().text, "No file selected");
    }

    void viewsTheSelectedFilesInListOrder()
    {
        // Rows are selected in the order c.pas, a.txt, B.PAS, with B.PAS current. The viewer has
        // to follow the list instead: a.txt, B.PAS, c.pas.
        select({2, 0, 1}, 1);
        const QList<ViewerState> states = viewAndStepThrough(browser_->findChild<QPushButton*>("BitBtn2"));
        QCOMPARE(boxes_->count(), 0);
        // Three files give four states: one for each file and one after the last step, when the
        // viewer has closed.
        QCOMPARE(states.size(), 4);
        // The caption names the file on screen, whichever row has the focus.
        QCOMPARE(states[0].caption, "Source Viewer: " + srcFile("a.txt"));
        QCOMPARE(states[0].text, "read me");
        QCOMPARE(states[0].hint, "View next file");
        QCOMPARE(states[0].remaining, 2);
        // nextIndex points past the file on screen: 1 while a.txt shows with two remaining, 3
        // while c.pas shows with none remaining.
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
        // The list must be empty after closing, or files of this run could turn up in the next.
        QVERIFY(viewer_->fileList().isEmpty());
    }

    void viewsOneOrTwoFiles()
    {
        select({1}, 1);
        QList<ViewerState> states = viewAndStepThrough(browser_->findChild<QPushButton*>("BitBtn2"));
        QCOMPARE(states.size(), 2);
        // A single file is also the last one, so the button offers the return at once.
        QCOMPARE(states[0].hint, "Return to file list");
        QVERIFY(!states[1].visible);

        select({0, 2}, 1); // the current row is not selected
        states = viewAndStepThrough(browser_->findChild<QPushButton*>("BitBtn2"));
        QCOMPARE(states.size(), 3);
        QCOMPARE(states[0].caption, "Source Viewer: " + srcFile("a.txt"));
        QCOMPARE(states[0].hint, "View next file");
        // B.PAS has the focus but is not selected, so the viewer goes from a.txt straight to
        // c.pas.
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
        // The rectangle is in viewport coordinates, which is why the mouse events go to viewport()
        // and not to the list itself. The window is shown first so that the rows are laid out.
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
        // Deleted after the list was filled, so its row is still there and the failure comes up
        // only when the viewer reads the file.
        QVERIFY(QFile::remove(srcFile("a.txt")));
        bool shown = false;
        // Should the viewer appear after all, it is noted and closed, so the test fails at the
        // check below and no window stays open.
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
        // A failed view must clear the list as a normal one does.
        QVERIFY(viewer_->fileList().isEmpty());
    }

    void helpAndExit()
    {
        FakeHelpViewer help;
        browser_->findChild<QPushButton*>("btnHelp")->click();
        // Comparing the whole list also checks that one click asks for help just once.
        QCOMPARE(help.contexts, QList<int>{340});
        browser_->show();
        QVERIFY(QTest::qWaitForWindowExposed(browser_.get()));
        // The list has the focus as soon as the form shows, so the arrow keys and Return work
        // without a click on it.
        QCOMPARE(QApplication::focusWidget(), list());
        browser_->findChild<QPushButton*>("BitBtn3")->click();
        QVERIFY(!browser_->isVisible());
    }
};

// Widgets need a QApplication, which this macro creates before running the tests.
QTEST_MAIN(TestFileBrowser)
#include "test_file_browser.moc"
