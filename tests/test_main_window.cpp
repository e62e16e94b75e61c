// Start-up, the main window, its commands (View, Source, Help, About, Query, Clear).
#include "BadCollections.h"
#include "FakeHelpViewer.h"
#include "FakeLauncher.h"
#include "browser/DocumentLaunch.h"
#include "FakeMessageBoxes.h"
#include "MainWindowProgram.h"
#include "RunningProgram.h"
#include "widgets/SplashWindow.h"
#include "app/Startup.h"
#include "browser/MainWindow.h"
#include "collection/CollectionWriter.h"
#include "data/Query.h"
#include "widgets/ProgramCursor.h"
#include "query/QueryDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace vantry;
using namespace vantry::testing;
using Program = MainWindowProgram;

namespace {

// Counts the shortcut events the program gets while it lives.
struct ShortcutCount : QObject {
    int count = 0;
    // Installed on the application object, the filter sees events for every receiver in the GUI
    // thread, so a shortcut counts whichever widget gets it. The count covers just this object's
    // lifetime, so it has to be built right before the keys it is meant to measure.
    ShortcutCount() { qApp->installEventFilter(this); }
    ~ShortcutCount() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Shortcut)
            ++count;
        // False passes the event on to its receiver. True would swallow it, and the button whose
        // answer is being counted would not react.
        return false;
    }
};

} // namespace

// Each test builds its own Program from a collection, starts it and looks widgets up by object
// name, so no window state passes from one test to the next. The fakes are declared before the
// Program and are therefore destroyed after it, still in place while the windows go down. A box
// that start() or a click will raise is announced, or given its answer, beforehand, because the
// box comes up inside that call.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void firstArticleIsShownAtStartUp()
    {
        FakeMessageBoxes boxes;
        Program p(smallCollection());
        p.start();
        QVERIFY(!p.started.failed());
        // VANTRY_VERSION has to be a string literal, since it is joined to the title as an
        // adjacent literal inside QStringLiteral.
        QCOMPARE(p.form()->windowTitle(), QStringLiteral("The Kalmora Article Index Database v" VANTRY_VERSION));
        QCOMPARE(p.child<QLineEdit>("EditTitle")->text(), QStringLiteral("Title 1"));
        QCOMPARE(p.child<QLineEdit>("EditIssueMonthYear")->text(), QStringLiteral("April 1995"));
        QCOMPARE(p.status(), QStringLiteral("Article 1/6"));
        QCOMPARE(p.tabCaptions(), (QStringList{"Ann Archer", "Bo Brand", "Cy Cole"}));
        QCOMPARE(p.tabs()->currentIndex(), 0);
        QCOMPARE(p.child<QLineEdit>("EditAuthorName")->text(), QStringLiteral("Ann Archer"));
        QCOMPARE(p.child<QPlainTextEdit>("MemoBioEmail")->toPlainText(), QStringLiteral("Ann writes.\nShe lives in Leeds."));
        auto* grid = p.child<QTableView>("DBGrid1");
        QCOMPARE(grid->model()->rowCount(), 3);
        // Keywords are ordered without regard to case. Plain byte order would put "Zeta" (Z is
        // 0x5A) ahead of "alpha" (a is 0x61).
        QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("alpha"));
        QCOMPARE(grid->model()->index(2, 0).data().toString(), QStringLiteral("Zeta"));
        // The query dialog lists the whole author directory, five names, not just the three
        // authors of the current article.
        QCOMPARE(p.started.queryDialog->findChild<QComboBox*>("AuthorName")->count(), 5);
        // isVisibleTo tells whether the button would show along with the form, so the check also
        // means something while the form itself is not on screen; isVisible would be false for
        // every child then.
        QVERIFY(!p.child<QToolButton>("BtnView")->isVisibleTo(p.form()));
        QVERIFY(!p.child<QToolButton>("BtnSource")->isVisibleTo(p.form()));
        // First and Prior are off right after opening.
        QVERIFY(!p.child<QToolButton>("First")->isEnabled());
        QVERIFY(!p.child<QToolButton>("Prior")->isEnabled());
        QVERIFY(p.child<QToolButton>("Next")->isEnabled());
    }

    // The switch has to be the whole first argument in its exact case. "$qwkz", "$QWKZ1" and a
    // "$QWKZ" in second place each leave the fields hidden.
    void hiddenFieldsSwitch_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("shown");
        QTest::newRow("no arguments") << QStringList() << false;
        QTest::newRow("the switch") << QStringList{"$QWKZ"} << true;
        QTest::newRow("lower case") << QStringList{"$qwkz"} << false;
        QTest::newRow("second argument") << QStringList{"x", "$QWKZ"} << false;
        QTest::newRow("part of an argument") << QStringList{"$QWKZ1"} << false;
    }

    void hiddenFieldsSwitch()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, shown);
        FakeMessageBoxes boxes;
        Program p(smallCollection(), arguments);
        p.start();
        for (const char* name : {"Label1", "ArticleIDtext", "Label2", "ArticleDirtext"})
            QCOMPARE(p.child<QLabel>(name)->isVisibleTo(p.form()), shown);
        // The label holds the article's ID in every row of the data: the switch changes
        // visibility, not what is filled in.
        QCOMPARE(p.child<QLabel>("ArticleIDtext")->text(), QStringLiteral("1"));
    }

    void missingArticleTableEndsTheProgram()
    {
        FakeMessageBoxes boxes;
        Program p(smallCollection());
        // The constructor has already written the collection and start() is what reads it, so a
        // table has to be removed between the two.
        QVERIFY(QFile::remove(p.dir.filePath("ARTICLE.DB")));
        boxes.expect(BoxKind::Error, "DatabaseError: ");
        p.start();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, BoxKind::Error);
        QVERIFY2(boxes.last().text.startsWith("DatabaseError: "), qPrintable(boxes.last().text));
        QVERIFY(p.started.failed());
        // A failed start leaves neither the main window nor the query dialog behind, so both
        // pointers are null and must not be used after this.
        QVERIFY(!p.form());
        QVERIFY(!p.dialog());
    }

    void missingAuthorTableIsReportedOnce()
    {
        FakeMessageBoxes boxes;
        Program p(smallCollection());
        // Unlike ARTICLE, a lost AUTHOR table does not end the program: one Stop box appears, then
        // the main window and query dialog exist, with the article query closed and the fields
        // empty.
        QVERIFY(QFile::remove(p.dir.filePath("AUTHOR.DB")));
        boxes.expect(BoxKind::Stop);
        p.start();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, BoxKind::Stop);
        QCOMPARE(boxes.last().caption, QStringLiteral("Vantry"));
        QVERIFY(boxes.last().text.endsWith('.'));
        QVERIFY(!p.started.failed());
        QVERIFY(!p.form()->articleQuery()->isOpen());
        QCOMPARE(p.child<QLineEdit>("EditTitle")->text(), QString());
        QVERIFY(p.started.queryDialog);
    }

    void emptyArticleTable()
    {
        FakeMessageBoxes boxes;
        CollectionData data = smallCollection();
        // Authors and keywords stay in the collection. The empty grid therefore shows that
        // keywords follow the current article and are not listed when there is none.
        data.articles.clear();
        Program p(data);
        p.start();
        QCOMPARE(p.status(), QStringLiteral("Article 0/0"));
        QCOMPARE(p.tabs()->count(), 0);
        QCOMPARE(p.child<QTableView>("DBGrid1")->model()->rowCount(), 0);
        QCOMPARE(p.child<QLineEdit>("EditAuthorName")->text(), QString());
    }

    void settingsFileShowsViewAndSource()
    {
        FakeMessageBoxes boxes;
        Program p(smallCollection(), {}, true);
        // The leftover directory has a subdirectory, so removing it has to be recursive; a plain
        // rmdir fails on a directory that is not empty.
        QVERIFY(QDir(p.dir.path()).mkpath("$$TEMP/SUB"));
        p.start();
        QVERIFY(p.child<QToolButton>("BtnView")->isVisibleTo(p.form()));
        QVERIFY(p.child<QToolButton>("BtnSource")->isVisibleTo(p.form()));
        QVERIFY(!QFileInfo::exists(p.dir.filePath("$$TEMP")));
        QCOMPARE(p.form()->settings().lastIssue, 2);
    }

    // The leftover goes first, before any table is read: also when a table fails.
    void leftoverGoesBeforeTheTablesAreRead_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<bool>("starts");
        // AUTHOR is the one table of the three whose loss still lets the program start. The
        // cleanup has to happen in both outcomes, which is why both kinds are listed.
        QTest::newRow("AUTHOR") << "AUTHOR.DB" << true;
        QTest::newRow("ARTICLE") << "ARTICLE.DB" << false;
        QTest::newRow("KEYWORD") << "KEYWORD.DB" << false;
    }

    void leftoverGoesBeforeTheTablesAreRead()
    {
        QFETCH(QString, missing);
        QFETCH(bool, starts);
        FakeMessageBoxes boxes;
        boxes.allowAny({BoxKind::Stop, BoxKind::Error});
        Program p(smallCollection(), {}, true);
        QVERIFY(QDir(p.dir.path()).mkpath("$$TEMP/SUB"));
        QVERIFY(QFile::remove(p.dir.filePath(missing)));
        p.start();
        QCOMPARE(p.started.failed(), !starts);
        // Whichever table is gone, the user gets exactly one box, of either allowed kind.
        QCOMPARE(boxes.count(), 1);
        QVERIFY(!QFileInfo::exists(p.dir.filePath("$$TEMP")));
    }

    // View and Source answer Alt+V and Alt+S only while the settings file shows them.
    void commandsAnswerTheirAccessKeysOnlyWhenShown_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("hidden") << false;
        QTest::newRow("shown") << true;
    }
    void commandsAnswerTheirAccessKeysOnlyWhenShown()
    {
        QFETCH(bool, shown);
        FakeMessageBoxes boxes;
        FakeLauncher launcher;
        Program p(smallCollection(), {}, shown);
        p.start();
        p.form()->show();
        p.form()->activateWindow();
        // Access keys are matched against the active window. Without this wait the keys could
        // arrive too early, and the "hidden" row would then pass for the wrong reason.
        QVERIFY(QTest::qWaitForWindowActive(p.form()));
        QCOMPARE(p.child<QToolButton>("BtnView")->isVisibleTo(p.form()), shown);
        if (shown)
            boxes.queueAnswer(BoxAnswer::No); // Source on an article without a directory asks first
        // An access key is dispatched while its key press is handled: what
        // answers it has had its shortcut event when keyClick returns.
        ShortcutCount answered;
        QTest::keyClick(p.form(), Qt::Key_V, Qt::AltModifier);
        QTest::keyClick(p.form(), Qt::Key_S, Qt::AltModifier);
        // When shown, Alt+V and Alt+S give one shortcut event each, so 2; hidden buttons get none.
        // Counting events catches a hidden button that takes the key even if it does nothing
        // visible afterwards.
        QCOMPARE(answered.count, shown ? 2 : 0);
        if (shown) {
            // A tool button clicks itself a moment after its access key.
            QTRY_COMPARE(launcher.starts().size(), 1);
            QTRY_COMPARE(boxes.count(), 1);
        } else {
            // Nothing can be waited for when nothing should happen, so pending events are
            // delivered first. A button left pressed by its access key would still show up as
            // down.
            QCoreApplication::sendPostedEvents();
            QCOMPARE(launcher.starts().size(), 0);
            QCOMPARE(boxes.count(), 0);
            QVERIFY(!p.child<QToolButton>("BtnView")->isDown());
            QVERIFY(!p.child<QToolButton>("BtnSource")->isDown());
        }
    }

    void helpAndAbout()
    {
        FakeMessageBoxes boxes;
        FakeHelpViewer help;
        Program p(smallCollection());
        p.start();
        // The corner leaves room for the menu at its offset of 150, 50. Near a screen edge Qt
        // shifts a popup to keep it on the screen, and the position check would fail.
        p.form()->move(0, 0);
        p.form()->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.form()));
        p.form()->activateWindow();
        QTest::keyClick(p.child<QLineEdit>("EditTitle"), Qt::Key_F1);
        QCOMPARE(help.contexts, QList<int>{20});

        auto* menu = p.form()->findChild<QMenu*>("PopupMenu1");
        QPoint shownAt;
        // Queued before the click, because the menu opens and closes while click() is still
        // running; the comparison right after it already needs shownAt. The timer fires once
        // events are handled inside that call.
        QTimer::singleShot(0, menu, [&] {
            QTRY_VERIFY(menu->isVisible());
            shownAt = menu->pos();
            // F1 on the highlighted About item shows its own topic and closes the menu.
            menu->setActiveAction(menu->actions().at(0));
            QTest::keyClick(menu, Qt::Key_F1);
            QTRY_VERIFY(!menu->isVisible());
        });
        p.click("HelpButton");
        QCOMPARE(shownAt, p.form()->frameGeometry().topLeft() + QPoint(150, 50));
        // The list keeps growing: 20 came from F1 in the title field, 310 was added by F1 on the
        // menu item.
        QCOMPARE(help.contexts, (QList<int>{20, 310}));

        // About twice: a fresh splash each time, never two at once.
        QAction* about = menu->actions().at(0);
        about->trigger();
        about->trigger();
        int visible = 0;
        // Top-level widgets include hidden ones, so a splash that was put away may still be
        // listed; each visible one adds 1.
        for (QWidget* w : QApplication::topLevelWidgets())
            visible += qobject_cast<SplashWindow*>(w) && w->isVisible();
        QCOMPARE(visible, 1);
    }

    void queryThenCancelChangesNothing()
    {
        FakeMessageBoxes boxes;
        Program p(smallCollection());
        p.start();
        // Moving to article 2 first makes the check meaningful: a reopened query would start again
        // at article 1.
        p.click("Next");
        // The answer is set up before the click on BtnQuery, since the dialog runs within that
        // click.
        answerQueryDialog(p.started.queryDialog, [](QueryDialog* d) {
            chooseType(d, "Tip");
            d->findChild<QPushButton*>("CancelBtn")->click();
        });
        p.click("BtnQuery");
        QCOMPARE(p.status(), QStringLiteral("Article 2/6"));
        QVERIFY(!p.form()->queryActive());
    }

    void queryAndClear()
    {
        FakeMessageBoxes boxes;
        Program p(smallCollection());
        p.start();
        p.click("BtnClear"); // nothing to clear: the current article stays
        QCOMPARE(p.status(), QStringLiteral("Article 1/6"));

        // Each click tells the keyword grid and the article's listeners of its new result once.
        QAbstractItemModel* keywords = p.child<QTableView>("DBGrid1")->model();
        // The spies start after the first Clear, so its effects are not in the counts below.
        QSignalSpy keywordResets(keywords, &QAbstractItemModel::modelReset);
        QSignalSpy newResults(p.form()->articleQuery(), &Query::resultChanged);
        answerQueryDialog(p.started.queryDialog, [](QueryDialog* d) {
            chooseType(d, "Tip");
            pressOk(d);
        });
        p.click("BtnQuery");
        QVERIFY(p.form()->queryActive());
        QCOMPARE(p.status(), QStringLiteral("Query Match 1/2"));
        QCOMPARE(p.child<QLineEdit>("EditTitle")->text(), QStringLiteral("Title 3"));
        // Article 1 had three keywords and the first Tip has none, so zero rows shows that the
        // grid followed the query to its new article.
        QCOMPARE(keywords->rowCount(), 0);
        QCOMPARE(keywordResets.count(), 1);
        QCOMPARE(newResults.count(), 1);

        p.click("BtnClear");
        QVERIFY(!p.form()->queryActive());
        QCOMPARE(p.status(), QStringLiteral("Article 1/6"));
        QCOMPARE(keywords->rowCount(), 3);
        QCOMPARE(keywords->index(0, 0).data().toString(), QStringLiteral("alpha"));
        // The spies add up over both clicks: one for the query and one for Clear. A 3 would mean
        // that a click refreshed twice.
        QCOMPARE(keywordResets.count(), 2);
        QCOMPARE(newResults.count(), 2);
        // Clear also resets the dialog's criteria, so the next query does not start with the old
        // tick.
        QVERIFY(!p.started.queryDialog->findChild<QCheckBox*>("CheckArticleType")->isChecked());
        QCOMPARE(p.form()->articleQuery()->sql().size(), 2);
    }

    void searchWithoutMatches()
    {
        FakeMessageBoxes boxes;
        Program p(smallCollection());
        p.start();
        answerQueryDialog(p.started.queryDialog, [](QueryDialog* d) {
            // Typing is enough to make the text a criterion, because it ticks the search box by
            // itself.
            QTest::keyClicks(d->findChild<QLineEdit*>("KeywordSearch"), "nothing like it");
            pressOk(d);
        });
        p.click("BtnQuery");
        QCOMPARE(p.status(), QStringLiteral("Query Match 0/0"));
        QCOMPARE(p.tabs()->count(), 0);
        QCOMPARE(p.child<QLineEdit>("EditTitle")->text(), QString());
    }

    void viewWithoutAnArticleSaysSo()
    {
        FakeMessageBoxes boxes;
        FakeLauncher launcher;
        // The settings file is needed here because BtnView is hidden without it.
        Program p(smallCollection(), {}, true);
        p.start();
        answerQueryDialog(p.started.queryDialog, [](QueryDialog* d) {
            QTest::keyClicks(d->findChild<QLineEdit*>("KeywordSearch"), "nothing like it");
            pressOk(d);
        });
        p.click("BtnQuery");
        QCOMPARE(p.status(), QStringLiteral("Query Match 0/0"));
        boxes.expect(BoxKind::Information);
        p.click("BtnView");
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, BoxKind::Information);
        QCOMPARE(boxes.last().text, NoArticleToViewText);
        // Nothing may be opened by either route: neither a started program nor a document handed
        // to the desktop.
        QCOMPARE(launcher.count(), 0);
        QVERIFY(launcher.desktopOpens().isEmpty());
    }

    void failingStatementLeavesTheQueryClosed()
    {
        FakeMessageBoxes boxes;
        CollectionData data = smallCollection();
        data.articles[4].author1 = 99; // the review's author is not in the directory
        // Gives the failing review a keyword of its own. The empty grid checked below then rules
        // out both the three keywords of article 1 and this one.
        data.keywords.push_back({5, "Lens"});
        Program p(data);
        p.start();
        answerQueryDialog(p.started.queryDialog, [](QueryDialog* d) {
            chooseType(d, "Review");
            pressOk(d);
        });
        // The failure comes from showing the matching review, whose author number 99 lies outside
        // the directory, so the box is due during the click on BtnQuery and not before.
        boxes.expect(BoxKind::Plain, "ListIndexError: ");
        p.click("BtnQuery");
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, BoxKind::Plain);
        QCOMPARE(boxes.last().caption, QStringLiteral("vantry"));
        QVERIFY2(boxes.last().text.startsWith("ListIndexError: "), qPrintable(boxes.last().text));
        QVERIFY(!p.form()->articleQuery()->isOpen());
        // The cursor has to be put back on the failing path too, or the program would go on
        // looking busy.
        QCOMPARE(programCursor(), CursorSetting::Default);
        QCOMPARE(p.child<QLineEdit>("EditTitle")->text(), QString());
        // Nor the keywords of the article that could not be shown.
        QCOMPARE(p.child<QTableView>("DBGrid1")->model()->rowCount(), 0);

        // A working statement recovers.
        answerQueryDialog(p.started.queryDialog, [](QueryDialog* d) {
            chooseType(d, "Tip");
            pressOk(d);
        });
        p.click("BtnQuery");
        // Still 1: the second query added no box to the one from the failure.
        QCOMPARE(boxes.count(), 1);
        QVERIFY(p.form()->articleQuery()->isOpen());
        QCOMPARE(p.status(), QStringLiteral("Query Match 1/2"));
    }
};

// QTEST_MAIN supplies main with a QApplication, which widgets need. The moc include has to follow
// the class, because a Q_OBJECT class in a .cpp file gets its meta-object code that way.
QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
