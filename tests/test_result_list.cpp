// The result list: the main window's current list as a table, opened from the
// main window, sorted by its headers, and moving the main window to a chosen row.
#include "FakeHelpViewer.h"
#include "FakeMessageBoxes.h"
#include "FakeProgressDialogs.h"
#include "KeyPassGate.h"
#include "MenuItemHelp.h"
#include "ResultListProgram.h"
#include "browser/MainWindow.h"
#include "data/Query.h"
#include "widgets/ProgramCursor.h"
#include "results/ResultListModel.h"
#include "results/ResultListWindow.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace vantry;
using namespace vantry::testing;


// Runs the main window and its result list together and checks how each follows the other. Sorting
// changes just the list's own order; the current article ties the two, so a move in the main
// window moves the list's current row, and going to a row moves the main window. Tests put their
// fakes and the key gate in place before the program starts, then open the list and compare
// titles, header, sort box and status line. The tests of key reading and sort progress add
// thousands of articles to the small collection the others use.
class ResultListTest : public QObject {
    Q_OBJECT
private slots:
    void showsEveryColumnOfTheList()
    {
        FakeMessageBoxes boxes;
        ResultListProgram p;
        QVERIFY(p.openByShortcut());
        QCOMPARE(p.shownTitles(), MainOrder);
        QAbstractItemModel* model = p.table()->model();
        const QStringList headers{"Issue", "Month and Year", "Page", "Type", "Title", "Authors"};
        for (int c = 0; c < headers.size(); ++c)
            QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), headers[c]);
        // Reads as many cells as the model has columns, so a column added to the model makes the
        // comparison of a whole row fail.
        auto cells = [&](int row) {
            QStringList out;
            for (int c = 0; c < model->columnCount(); ++c)
                out << model->index(row, c).data().toString();
            return out;
        };
        QCOMPARE(cells(1), (QStringList{"1", "April 1995", "9", "Article", "Bravo", "Al Ames, Zoe Zimmer"}));
        // A disk's number is its size; an article without authors lists none.
        QCOMPARE(cells(4).mid(2, 1), QStringList{"120 KB"});
        // Rows 4 and 5, echo and Ärger, have no authors; their cell is empty text, not a
        // placeholder.
        QCOMPARE(cells(4).last(), QString());
        QCOMPARE(cells(5).last(), QString());
        QCOMPARE(p.child<QLabel>("LabelListCount")->text(), QStringLiteral("6 articles"));
        QVERIFY(boxes.shown().isEmpty());
    }

    // The cases give a type, author ids and a column; the page is 9 in all of them. The ids index
    // the authors of listCollection(): 1 is Zoe Zimmer, 2 Al Ames, 3 mia Moss.
    void cellTexts_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<qint64>>("authors");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("page") << "Article" << QList<qint64>{} << int(PageColumn) << "9";
        QTest::newRow("a disk's size") << "Disk" << QList<qint64>{} << int(PageColumn) << "9 KB";
        QTest::newRow("authors in the article's order") << "Tip" << QList<qint64>{2, 3, 1} << int(AuthorsColumn)
                                                        << "Al Ames, mia Moss, Zoe Zimmer";
        // Id 0 marks an empty slot and ends the names, so Al Ames in the second slot isn't shown.
        QTest::newRow("first empty slot ends them") << "Tip" << QList<qint64>{0, 2, 0} << int(AuthorsColumn) << "";
        // An id the directory lacks is skipped without ending the names: 9 gives nothing, and 2
        // after it still gives Al Ames.
        QTest::newRow("unknown author left out") << "Tip" << QList<qint64>{9, 2, -1} << int(AuthorsColumn) << "Al Ames";
    }
    // Calls listCellText() directly, with a row and an author directory built here, so no window
    // or collection on disk is needed.
    void cellTexts()
    {
        QFETCH(QString, type);
        QFETCH(QList<qint64>, authors);
        QFETCH(int, column);
        QFETCH(QString, text);
        AuthorList directory;
        for (const auto& a : listCollection().authors)
            directory.append(makeAuthorEntry(a.name, a.id));
        ListRow row;
        row.type = type;
        row.page = 9;
        for (int k = 0; k < authors.size(); ++k)
            row.authors[k] = authors[k];
        QCOMPARE(listCellText(row, column, directory), text);
    }

    // The number of presses on Next is also the row expected: the main window starts on the first
    // article, and the list opens in the same order.
    void opensOnTheCurrentArticle_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("nexts");
        QTest::newRow("shortcut, first") << "shortcut" << 0;
        QTest::newRow("shortcut, fourth") << "shortcut" << 3;
        QTest::newRow("menu") << "menu" << 5;
        QTest::newRow("status line") << "status" << 2;
    }
    void opensOnTheCurrentArticle()
    {
        QFETCH(QString, way);
        QFETCH(int, nexts);
        FakeMessageBoxes boxes;
        ResultListProgram p;
        for (int i = 0; i < nexts; ++i)
            p.click("Next");
        if (way == "shortcut") {
            QVERIFY(p.openByShortcut());
        } else if (way == "status") {
            QTest::mouseClick(p.child<QLabel>("StatusLabel"), Qt::LeftButton);
        } else {
            auto* menu = p.form()->findChild<QMenu*>("PopupMenu1");
            QAction* item = p.form()->findChild<QAction*>("ResultList1");
            QVERIFY(menu->actions().contains(item));
            // Queued before the click on the help button that brings up the menu, so the callback
            // can wait for the menu and press Return in it.
            QTimer::singleShot(0, menu, [menu, item] {
                QTRY_VERIFY(menu->isVisible());
                menu->setActiveAction(item);
                QTest::keyClick(menu, Qt::Key_Return);
            });
            p.click("HelpButton");
        }
        // The list may appear a moment after the action. p.list() is tested first because there is
        // no window to ask before that.
        QTRY_VERIFY(p.list() && p.list()->isVisible());
        QCOMPARE(p.currentRow(), nexts);
        QVERIFY(p.table()->selectionModel()->isRowSelected(nexts, {}));
        QVERIFY(p.rowInView(nexts));
        QCOMPARE(p.table()->model()->index(nexts, TitleColumn).data().toString(), p.title());
        // Focus arrives with the activation of the window, which can come later than its showing,
        // hence the wait.
        QTRY_COMPARE(QApplication::focusWidget(), p.table());
        QVERIFY(boxes.shown().isEmpty());
    }

    // Each row gives a header to click, how often, and the titles expected. Clicks go round:
    // ascending, descending, then back to the main window's order.
    void sortsWithoutChangingTheMainWindow_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QStringList>("titles");
        // Letter case is set aside, or the capitals of Bravo and Charlie would put them before
        // alpha. Ärger comes after echo, not beside alpha.
        QTest::newRow("title") << int(TitleColumn) << 1 << QStringList{"alpha", "Bravo", "Charlie", "delta", "echo", "Ärger"};
        QTest::newRow("title, descending") << int(TitleColumn) << 2
                                           << QStringList{"Ärger", "echo", "delta", "Charlie", "Bravo", "alpha"};
        QTest::newRow("third click: main order") << int(TitleColumn) << 3 << MainOrder;
        // Ties keep the main window's order: delta before alpha, Bravo before Charlie ... by issue then page.
        QTest::newRow("issue") << int(IssueColumn) << 1 << QStringList{"Charlie", "Bravo", "delta", "alpha", "echo", "Ärger"};
        // Descending turns the issues round but not the ties: delta still comes before alpha and
        // Charlie before Bravo. Reading the ascending list backwards would give a different
        // answer.
        QTest::newRow("issue, descending") << int(IssueColumn) << 2
                                           << QStringList{"Ärger", "echo", "delta", "alpha", "Charlie", "Bravo"};
        // Pages sort as numbers, with a disk's size among them: alpha 5, Bravo 9, echo 120. As
        // text, "120 KB" would come before "5".
        QTest::newRow("page") << int(PageColumn) << 1 << QStringList{"Ärger", "Charlie", "delta", "alpha", "Bravo", "echo"};
        QTest::newRow("type") << int(TypeColumn) << 1 << QStringList{"Bravo", "alpha", "echo", "Charlie", "delta", "Ärger"};
        // By family name (Ames, Moss, Zimmer), the articles without authors last.
        QTest::newRow("authors: family names") << int(AuthorsColumn) << 1
                                               << QStringList{"Charlie", "Bravo", "alpha", "delta", "echo", "Ärger"};
    }
    void sortsWithoutChangingTheMainWindow()
    {
        QFETCH(int, column);
        QFETCH(int, clicks);
        QFETCH(QStringList, titles);
        FakeMessageBoxes boxes;
        ResultListProgram p;
        p.click("Next");
        p.click("Next"); // on "delta"
        QVERIFY(p.openByShortcut());
        for (int i = 0; i < clicks; ++i)
            clickHeader(p.table(), column);
        QCOMPARE(p.shownTitles(), titles);
        // The main window keeps its list and its place; the list still shows where it stands.
        QCOMPARE(p.status(), QStringLiteral("Article 3/6"));
        QCOMPARE(p.title(), QStringLiteral("delta"));
        // The current row follows its article, not its number: delta is on row 2 in the main order
        // and on row 3 when sorted by title.
        QCOMPARE(p.table()->model()->index(p.currentRow(), TitleColumn).data().toString(), QStringLiteral("delta"));
        QVERIFY(p.rowInView(p.currentRow()));
        QVERIFY(boxes.shown().isEmpty());
    }

    // Arrows on the closed drop-down list step through its choices without sorting at
    // each; Return, or leaving the box, sorts once by the choice shown.
    void sortsByKeyboardOncePerChoice()
    {
        FakeMessageBoxes boxes;
        ResultListProgram p;
        QVERIFY(p.openByShortcut());
        auto* box = p.child<QComboBox>("ComboListSort");
        // A sort resets the model once, so counting resets counts the sorts, including one that
        // would leave the order as it was.
        QSignalSpy sorts(p.table()->model(), &QAbstractItemModel::modelReset);
        QTest::keyClick(p.table(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), box);
        // Issue, then Month and Year, ... Title.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        // The first choice is the main order and the columns come after it, so Title, column 4, is
        // choice 5 and takes five presses of Down.
        QCOMPARE(box->currentText(), QStringLiteral("Title"));
        QCOMPARE(p.shownTitles(), MainOrder);
        QCOMPARE(sorts.count(), 0);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(sorts.count(), 1);
        QCOMPARE(p.shownTitles().first(), QStringLiteral("alpha"));
        QCOMPARE(p.table()->horizontalHeader()->sortIndicatorSection(), int(TitleColumn));
        QCOMPARE(box->currentText(), QStringLiteral("Title"));
        // Home, then Tab away: one sort back to the main order.
        QTest::keyClick(box, Qt::Key_Up);
        QTest::keyClick(box, Qt::Key_Home);
        // Neither Up nor Home has sorted yet; the count must still be the one from Return.
        QCOMPARE(sorts.count(), 1);
        QTest::keyClick(box, Qt::Key_Tab);
        QTRY_VERIFY(QApplication::focusWidget() != box);
        QCOMPARE(sorts.count(), 2);
        QCOMPARE(p.shownTitles(), MainOrder);
        // Section -1 means no header carries the sort arrow, which is how the main order is shown.
        QCOMPARE(p.table()->horizontalHeader()->sortIndicatorSection(), -1);
        QVERIFY(boxes.shown().isEmpty());
    }

    // Six cases: three ways of going to a row, each in the main order and sorted by title. A row's
    // number and its place in the main window agree in the first order and can differ in the
    // second.
    void choosingARowMovesTheMainWindow_data()
    {
        QTest::addColumn<bool>("sortByTitle");
        QTest::addColumn<QString>("how");
        for (bool sorted : {false, true})
            for (const char* how : {"Return", "double click", "Go To"})
                QTest::addRow("%s, %s", sorted ? "sorted" : "main order", how) << sorted << QString::fromLatin1(how);
    }
    void choosingARowMovesTheMainWindow()
    {
        QFETCH(bool, sortByTitle);
        QFETCH(QString, how);
        FakeMessageBoxes boxes;
        ResultListProgram p;
        QVERIFY(p.openByShortcut());
        if (sortByTitle)
            clickHeader(p.table(), TitleColumn);
        // Three rows down by keys from the current article, the first of the list.
        p.table()->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(p.table(), Qt::Key_Down);
        // In the main order the three steps lead from Charlie on row 0 to alpha on row 3. Sorted
        // by title, Charlie is on row 2, so they lead to Ärger on row 5.
        const int row = p.currentRow();
        const QString chosen = p.table()->model()->index(row, TitleColumn).data().toString();
        QCOMPARE(p.title(), MainOrder.first()); // moving in the list alone moves nothing
        if (how == "Return") {
            QTest::keyClick(p.table(), Qt::Key_Return);
        } else if (how == "double click") {
            const QPoint at = p.table()->visualRect(p.table()->model()->index(row, TitleColumn)).center();
            // A real double click begins with a click.
            QTest::mouseClick(p.table()->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(p.table()->viewport(), Qt::LeftButton, {}, at);
        } else {
            // Tab passes from the table to the sort box and from there to the Go To button, which
            // Space then presses.
            QTest::keyClick(p.table(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), p.child<QPushButton>("BtnListGo"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        }
        QCOMPARE(p.title(), chosen);
        // The status line counts in the main window's order whatever the list is sorted by: alpha
        // gives 4/6 and Ärger 6/6.
        const int position = int(MainOrder.indexOf(chosen)) + 1;
        QCOMPARE(p.status(), QStringLiteral("Article %1/6").arg(position));
        // The navigator follows the move, as after its own buttons.
        QCOMPARE(p.child<QToolButton>("First")->isEnabled(), position > 1);
        // Going to an article must not move the list or undo its sort.
        QCOMPARE(p.currentRow(), row);
        QVERIFY(boxes.shown().isEmpty());
    }

    // Checks the other direction: a move in the main window and then a query made there both reach
    // the open list. The query also drops the list's sort, so header and box must go back to the
    // main order.
    void followsTheMainWindow()
    {
        FakeMessageBoxes boxes;
        ResultListProgram p;
        QVERIFY(p.openByShortcut());
        clickHeader(p.table(), TitleColumn);
        p.click("Last");
        QCOMPARE(p.table()->model()->index(p.currentRow(), TitleColumn).data().toString(), QStringLiteral("Ärger"));
        // A query's matches replace the list, in the main window's order.
        answerQueryDialog(p.dialog(), [](QueryDialog* d) {
            chooseType(d, "Tip");
            pressOk(d);
        });
        p.click("BtnQuery");
        QCOMPARE(p.status(), QStringLiteral("Query Match 1/2"));
        QCOMPARE(p.shownTitles(), (QStringList{"delta", "Ärger"}));
        QCOMPARE(p.table()->horizontalHeader()->sortIndicatorSection(), -1);
        QCOMPARE(p.child<QComboBox>("ComboListSort")->currentIndex(), 0);
        QCOMPARE(p.child<QLabel>("LabelListCount")->text(), QStringLiteral("2 articles"));
        QCOMPARE(p.currentRow(), 0);
        QTest::keyClick(p.table(), Qt::Key_Down);
        QTest::keyClick(p.table(), Qt::Key_Return);
        QCOMPARE(p.status(), QStringLiteral("Query Match 2/2"));
        QCOMPARE(p.title(), QStringLiteral("Ärger"));
    }

    // A large list's keys are read ahead once it is shown, and far moves meanwhile
    // show the right rows without waiting for them.
    void readsTheKeysOfALargeListAhead()
    {
        FakeMessageBoxes boxes;
        CollectionData d = listCollection();
        for (int n = 0; n < 5000; ++n) {
            ArticleRow r;
            r.id = 100 + n;
            r.type = QStringLiteral("Article");
            r.title = QStringLiteral("Row %1").arg(n, 4, 10, QLatin1Char('0'));
            // Issue and page rise with n, so the added rows follow the first six in order: row r
            // shows the article numbered r - 6.
            r.issue = 10 + n / 100;
            r.page = n % 100;
            d.articles.append(r);
        }
        const int rows = int(d.articles.size());
        // Made before the program, so it catches the reading of keys from its start and holds it
        // until release().
        KeyPassGate gate;
        ResultListProgram p(d);
        QCOMPARE(gate.started(), 0); // the main window alone reads no keys ahead
        QVERIFY(p.openByShortcut());
        QTRY_COMPARE_WITH_TIMEOUT(gate.started(), 1, 5000);
        auto titleAt = [&](int row) { return p.table()->model()->index(row, TitleColumn).data().toString(); };
        QTest::keyClick(p.table(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(p.currentRow(), rows - 1);
        QCOMPARE(titleAt(rows - 1), QStringLiteral("Row 4999"));
        QScrollBar* bar = p.table()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        const int top = p.table()->rowAt(0);
        // Rows 0 to 5 belong to the small collection; the title worked out below holds just for
        // rows after them. Row 2500, for example, must read "Row 2494".
        QVERIFY(top > 6);
        QCOMPARE(titleAt(top), QStringLiteral("Row %1").arg(top - 6, 4, 10, QLatin1Char('0')));
        // The key and scroll bar moves above ran while the reading was held; had one waited for
        // it, the gate would have passed its limit.
        QVERIFY(!gate.heldTooLong());
        gate.release();
        // One key is kept for every 256 rows, a last part block included: 5006 rows give (5006 +
        // 255) / 256 = 20.
        QTRY_COMPARE_WITH_TIMEOUT(gate.finishedKeys(), long((rows + 255) / 256), 5000);
        QTest::keyClick(p.table(), Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(titleAt(p.currentRow()), QStringLiteral("Charlie"));
        QVERIFY(boxes.shown().isEmpty());
    }

    // The authors stay and the articles go. The list must still open, with Go To disabled, and
    // Return or a click on a header must change nothing and bring up no message.
    void anEmptyList()
    {
        FakeMessageBoxes boxes;
        CollectionData none = listCollection();
        none.articles.clear();
        ResultListProgram p(none);
        QVERIFY(p.openByShortcut());
        QCOMPARE(p.table()->model()->rowCount(), 0);
        QCOMPARE(p.child<QLabel>("LabelListCount")->text(), QStringLiteral("0 articles"));
        QVERIFY(!p.child<QPushButton>("BtnListGo")->isEnabled());
        QTest::keyClick(p.table(), Qt::Key_Return);
        clickHeader(p.table(), TitleColumn);
        QCOMPARE(p.table()->model()->rowCount(), 0);
        QVERIFY(boxes.shown().isEmpty());
    }

    void keysOfTheWindow()
    {
        FakeMessageBoxes boxes;
        FakeHelpViewer help;
        ResultListProgram p;
        ResultListWindow* list = p.openByShortcut();
        QVERIFY(list);
        QTest::keyClick(p.table(), Qt::Key_F1);
        QCOMPARE(help.contexts, QList<int>{380});
        QTest::keyClick(p.table(), Qt::Key_Escape);
        // Escape hides the window without destroying it; the pointer is used again here and
        // compared with the one the next opening returns.
        QVERIFY(!list->isVisible());
        // Opened again: the same window, on the current article.
        p.click("Last");
        QCOMPARE(p.openByShortcut(), list);
        // Row 5 is the article reached by Last while the list was hidden, so reopening must find
        // the current article again.
        QCOMPARE(p.currentRow(), 5);
        // F1 on the menu item shows the same page.
        QCOMPARE(helpOfMenuItem(p.form(), "ResultList1"), QList<int>{380});
    }

    // Looks at the visible widgets that Tab can reach and asks for a name a screen reader could
    // speak. A button without an accessible name may go by its own text; a failure reports the
    // widget's object name.
    void everyControlIsNamed()
    {
        FakeMessageBoxes boxes;
        ResultListProgram p;
        ResultListWindow* list = p.openByShortcut();
        QVERIFY(list);
        for (QWidget* w : list->findChildren<QWidget*>()) {
            if (!w->isVisible() || !(w->focusPolicy() & Qt::TabFocus))
                continue;
            const QString name = w->accessibleName().isEmpty() && qobject_cast<QAbstractButton*>(w)
                ? static_cast<QAbstractButton*>(w)->text()
                : w->accessibleName();
            QVERIFY2(!name.isEmpty(), qPrintable(w->objectName()));
        }
    }

    // A sort stopped from its progress leaves the list as it was: its order, and the
    // row it stands on.
    void aStoppedSortLeavesTheList()
    {
        FakeMessageBoxes boxes;
        ResultListProgram p;
        p.click("Next");
        QVERIFY(p.openByShortcut());
        // Sorted by a column first, so that the check of sortColumn() can tell a list left alone
        // from one put back to the main order.
        clickHeader(p.table(), IssueColumn);
        const QStringList before = p.shownTitles();
        const int row = p.currentRow();
        auto* model = qobject_cast<ResultListModel*>(p.table()->model());
        QVERIFY(model);
        int reports = 0;
        // Returning false from the report asks the sort to stop. It must then return false itself
        // and make no second report.
        QVERIFY(!model->sortWithProgress(TitleColumn, Qt::AscendingOrder, [&](qint64, qint64) {
            ++reports;
            return false;
        }));
        QCOMPARE(reports, 1);
        QCOMPARE(model->sortColumn(), int(IssueColumn));
        QCOMPARE(p.shownTitles(), before);
        QCOMPARE(p.currentRow(), row);
        QVERIFY(boxes.shown().isEmpty());
    }

    // The sort from the window goes through its progress: shown when it takes a
    // while, not when it is quick; Cancel leaves the list, its header and its
    // box as they were, and the sort hears nothing more.
    void cancelOnTheSortProgressLeavesTheList_data()
    {
        QTest::addColumn<qint64>("msPerReport");
        QTest::addColumn<bool>("shown");
        QTest::newRow("a while: shown") << qint64(200) << true;
        QTest::newRow("quick: not shown") << qint64(0) << false;
    }
    void cancelOnTheSortProgressLeavesTheList()
    {
        QFETCH(qint64, msPerReport);
        QFETCH(bool, shown);
        FakeMessageBoxes boxes;
        FakeProgressDialogs progress;
        CollectionData data = listCollection();
        // Rows enough for many reports: one every 1,024 rows read, then about
        // one a pass over each run of the sort.
        const ArticleRow model = data.articles.first();
        for (int id = 100; id < 5100; ++id) {
            ArticleRow r = model;
            r.id = id;
            // 5003 is a prime and the 5000 ids follow one another, so no title comes twice and
            // they arrive out of order: id 100 gives t1426, id 101 gives t4342.
            r.title = QStringLiteral("t%1").arg((id * 7919) % 5003);
            data.articles.append(r);
        }
        ResultListProgram p(data);
        QVERIFY(p.openByShortcut());
        const QStringList before = p.shownTitles();
        progress.setMillisecondsPerReport(msPerReport);
        // Cancel comes at the third report in both cases, so stopping is tested with the progress
        // shown and with it not shown. At 200 ms a report that is 600 ms of work.
        progress.queueCancelAt(3);
        clickHeader(p.table(), TitleColumn);
        QCOMPARE(progress.count(), 1);
        // Refers to the record of the first sort and is read before the second one starts; after
        // that, last() is asked anew.
        const FakeProgressDialogs::Record& work = progress.last();
        QCOMPARE(work.request.objectName, QStringLiteral("ProgressListSort"));
        QCOMPARE(work.request.accessibleName, QStringLiteral("Sorting the list"));
        QCOMPARE(work.request.caption, QStringLiteral("Result List"));
        QCOMPARE(work.texts, QStringList{QStringLiteral("Sorting the list...")});
        QCOMPARE(work.shown, shown);
        QCOMPARE(work.reports.size(), 3);
        QVERIFY(work.ended);
        // A cancelled sort must leave no trace: titles, header arrow, sort box and mouse cursor
        // are all as before the click.
        QCOMPARE(p.shownTitles(), before);
        QCOMPARE(p.table()->horizontalHeader()->sortIndicatorSection(), -1);
        QCOMPARE(p.child<QComboBox>("ComboListSort")->currentIndex(), 0);
        QCOMPARE(programCursor(), CursorSetting::Default);

        // Not stopped, the same sort ends with every row counted.
        clickHeader(p.table(), TitleColumn);
        QCOMPARE(progress.count(), 2);
        QCOMPARE(progress.last().shown, shown);
        QVERIFY(progress.last().reports.size() > 5);
        // The total is twice the 5006 rows, once for reading and once for sorting, and the last
        // report must reach it: 10012 of 10012.
        QCOMPARE(progress.last().reports.last(), (QPair<qint64, qint64>(2 * 5006, 2 * 5006)));
        QCOMPARE(p.shownTitles().first(), QStringLiteral("alpha"));
        QCOMPARE(p.table()->horizontalHeader()->sortIndicatorSection(), int(TitleColumn));
        QVERIFY(boxes.shown().isEmpty());
    }

    // Uses a model of its own beside the main window, without opening the list. The tester checks
    // the model's signals and indexes through every sort and through a change of query, and
    // reports a breach as a test failure.
    void modelPassesTheModelTester()
    {
        FakeMessageBoxes boxes;
        ResultListProgram p;
        ResultListModel model(p.form()->articleQuery(), p.form()->authorList());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (int column = 0; column < ListColumnCount; ++column) {
            model.sort(column, Qt::AscendingOrder);
            model.sort(column, Qt::DescendingOrder);
        }
        model.sort(-1);
        p.click("Next");
        answerQueryDialog(p.dialog(), [](QueryDialog* d) {
            chooseType(d, "Disk");
            pressOk(d);
        });
        p.click("BtnQuery");
        // The query made in the main window reached this model with no call from the test: echo,
        // the single disk, is left.
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.listPosition(0), 0);
        // Position 1 is past the end of a list of one, and the answer for a position without a row
        // is -1.
        QCOMPARE(model.rowOfListPosition(1), -1);
    }
};

QTEST_MAIN(ResultListTest)
#include "test_result_list.moc"
