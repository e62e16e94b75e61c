// The result list's rows as a reference manager's user chooses them: type-ahead in
// the column the list is sorted by, several rows chosen, their citations copied
// with Ctrl+C, from the right-click menu and in a drag.
#include "FakeMessageBoxes.h"
#include "ResultListProgram.h"
#include "results/ResultListModel.h"
#include "results/ResultListWindow.h"
#include "results/ResultTableView.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QKeyEvent>
#include <QTimer>

using namespace vantry;
using namespace vantry::testing;

namespace {

// Drives the result list with mouse and key events and checks which rows become chosen and what a
// copy, a menu item or a drag makes of them. Small helpers click rows, type letters, and read back
// the chosen titles, the note below the list and the clipboard. Each test puts its fake message
// boxes in place, starts a program of its own and opens the list before touching the table, and
// ends by checking that no message was shown. The clipboard is shared by the whole process.
QString titleAt(ResultListProgram& p, int row) { return p.table()->model()->index(row, TitleColumn).data().toString(); }

// Gives the titles sorted by character code, so the answer doesn't depend on the order of the
// clicks. Capitals come before small letters: rows "alpha" and "Bravo" come back as "Bravo",
// "alpha".
QStringList chosenTitles(ResultListProgram& p)
{
    QStringList titles;
    for (const QModelIndex& index : p.table()->selectionModel()->selectedRows(TitleColumn))
        titles << index.data().toString();
    titles.sort();
    return titles;
}

// Clicks in the middle of the row's title cell. visualRect() answers in the viewport's
// coordinates, so the click must go to the viewport, and the row must be scrolled into view.
void clickRow(ResultListProgram& p, int row, Qt::KeyboardModifiers modifiers = {})
{
    const QRect rect = p.table()->visualRect(p.table()->model()->index(row, TitleColumn));
    QTest::mouseClick(p.table()->viewport(), Qt::LeftButton, modifiers, rect.center());
}

// Typed as a keyboard of the user's language sends them, letters beyond ASCII too.
void typeKeys(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        // For a letter the key code is the code of its capital: "ä" gives U+00C4, which is
        // Qt::Key_Adiaeresis. The event's text keeps the letter as typed, so the case reaches the
        // search unchanged.
        const auto key = Qt::Key(c == QLatin1Char(' ') ? int(Qt::Key_Space) : int(c.toUpper().unicode()));
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

QString note(ResultListProgram& p) { return p.list()->findChild<QLabel*>(QStringLiteral("LabelListNote"))->text(); }

// The reference lines of the clipboard's text, one an article.
QStringList copiedLines() { return QGuiApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

} // namespace

class ResultChoiceTest : public QObject {
    Q_OBJECT
private slots:
    // Keys typed together, however slow the machine.
    void initTestCase() { QApplication::setKeyboardInputInterval(60000); }

    // Each row gives the sort, the keys typed with row 0 current, and the title of the row that
    // must be current afterwards.
    void typeAheadSearchesTheSortedColumn_data()
    {
        QTest::addColumn<int>("column"); // -1: the main window's order, the titles searched
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("title");
        // Plain ints, because a value put into a test row must have exactly the type its column
        // was added with.
        const int up = Qt::AscendingOrder, down = Qt::DescendingOrder;
        // Main order: Charlie, Bravo, delta, alpha, echo, Ärger.
        QTest::newRow("a title, from the row after the current") << -1 << up << "b" << "Bravo";
        QTest::newRow("letters add up") << -1 << up << "al" << "alpha";
        QTest::newRow("letter case aside, beyond ASCII") << -1 << up << "äR" << "Ärger";
        // The search starts after Charlie on row 0, finds no other title with "c", and comes round
        // to Charlie again.
        QTest::newRow("round past the end to the top") << -1 << up << "ch" << "Charlie";
        QTest::newRow("no match: the current row stays") << -1 << up << "x" << "Charlie";
        // "d" moves to delta; "dx" matches nothing, so the list stays there instead of going back
        // to Charlie.
        QTest::newRow("no match for the whole: stays on the part's") << -1 << up << "dx" << "delta";
        // Types: Article (Bravo, alpha), Disk (echo), Review (Charlie), Tip (delta, Ärger).
        QTest::newRow("sorted by type: the types searched") << int(TypeColumn) << up << "d" << "echo";
        // "t" finds delta, the first Tip. No type begins with "tt", so the repeated letter steps
        // on to the next Tip, Ärger.
        QTest::newRow("the same letter again: the next such row") << int(TypeColumn) << up << "tt" << "Ärger";
        QTest::newRow("sorted by type, down") << int(TypeColumn) << down << "a" << "Bravo";
        // The sort goes by family name, but the search matches the text in the cell, so "mi" finds
        // "mia Moss" and not a name under M.
        QTest::newRow("sorted by authors: the names shown") << int(AuthorsColumn) << up << "mi" << "alpha";
        // The space is part of what is searched for, matching "120 KB"; it must not act as a key
        // that changes the selection.
        QTest::newRow("sorted by page: a disk's size") << int(PageColumn) << up << "120 k" << "echo";
        QTest::newRow("sorted by title, down") << int(TitleColumn) << down << "b" << "Bravo";
    }
    void typeAheadSearchesTheSortedColumn()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(QString, keys);
        QFETCH(QString, title);
        FakeMessageBoxes boxes;
        ResultListProgram p;
        QVERIFY(p.openByShortcut());
        p.list()->model()->sort(column, Qt::SortOrder(order));
        // Whatever cell is current.
        p.table()->selectionModel()->setCurrentIndex(p.table()->model()->index(0, IssueColumn),
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Read after the sort and before the typing, so the case without a match is compared with
        // the row the list really stood on.
        const QString first = titleAt(p, 0);
        typeKeys(p.table(), keys);
        QCOMPARE(titleAt(p, p.currentRow()), keys == QLatin1String("x") ? first : title);
        // Type-ahead must move the selection along with the current row, leaving that one row
        // chosen.
        QCOMPARE(chosenTitles(p), QStringList{titleAt(p, p.currentRow())});
        QVERIFY(p.rowInView(p.currentRow()));
        QVERIFY(boxes.shown().isEmpty());
    }

    // Shift, Ctrl and Ctrl+A choose rows; Ctrl+C copies their citations in the
    // list's order, and the line below the list says how many.
    void chosenRowsCopiedWithCtrlC()
    {
        FakeMessageBoxes boxes;
        ResultListProgram p;
        QVERIFY(p.openByShortcut());
        // Emptied first, so text left by an earlier test can't pass for a fresh copy.
        QGuiApplication::clipboard()->clear();
        // The lower row is clicked first, yet Bravo's citation must come before alpha's: the copy
        // follows the list's order, not the clicks'.
        clickRow(p, 3);
        clickRow(p, 1, Qt::ControlModifier);
        QCOMPARE(chosenTitles(p), (QStringList{"Bravo", "alpha"}));
        QTest::keyClick(p.table(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(copiedLines(), (QStringList{QStringLiteral("Ames, Al, and Zoe Zimmer. 1995. “Bravo.” The Kalmora, no. 1 (April): 9."),
                                             QStringLiteral("Moss, mia. 1995. “alpha.” The Kalmora, no. 2 (July): 5.")}));
        const QByteArray ris = QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("application/x-research-info-systems"));
        QCOMPARE(ris.count("TY  - MGZN\n"), 2);
        QCOMPARE(note(p), QStringLiteral("2 citations copied"));

        // A plain click drops the two rows chosen before and fixes the start of the Shift range;
        // two steps down then cover rows 0 to 2.
        clickRow(p, 0);
        QTest::keyClick(p.table(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(p.table(), Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(chosenTitles(p), (QStringList{"Bravo", "Charlie", "delta"}));
        QTest::keyClick(p.table(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(copiedLines().size(), 3);
        // Charlie stands first in the list, though the sorted titles above name Bravo first.
        QVERIFY(copiedLines().first().contains(QStringLiteral("“Charlie.”")));

        QTest::keyClick(p.table(), Qt::Key_A, Qt::ControlModifier);
        p.list()->findChild<QPushButton*>(QStringLiteral("BtnListCopy"))->click();
        QCOMPARE(copiedLines().size(), 6);
        QCOMPARE(note(p), QStringLiteral("6 citations copied"));
        // Another order, another list: nothing is said of the old one.
        p.list()->model()->sort(TitleColumn);
        QCOMPARE(note(p), QString());
        QVERIFY(boxes.shown().isEmpty());
    }

    // A right click on a row outside the chosen ones chooses it; the menu's items
    // act on it.
    void rightClickMenu()
    {
        // The menu is worked from a callback, since the test itself waits inside sendEvent() while
        // the menu is open. The first call copies from a row not yet chosen, the second goes to
        // that same row in the main window.
        FakeMessageBoxes boxes;
        ResultListProgram p;
        QVERIFY(p.openByShortcut());
        clickRow(p, 0);
        QStringList items;
        auto choose = [&](const QString& item) {
            // Queued before the event is sent, so that it runs in the open menu's event loop. The
            // item is captured by value because it belongs to the call of choose(); the rest lives
            // as long as the test.
            QTimer::singleShot(0, p.list(), [&, item] {
                QMenu* menu = nullptr;
                QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
                // The list is filled anew at each call, or the second menu's items would be added
                // to the first's.
                items.clear();
                for (QAction* action : menu->actions())
                    if (!action->isSeparator())
                        items << action->text();
                // Texts are compared whole, with the "&" of the shortcut letter, so callers pass
                // it too.
                for (QAction* action : menu->actions())
                    if (action->text() == item)
                        menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
            });
            const QRect rect = p.table()->visualRect(p.table()->model()->index(3, TitleColumn));
            QContextMenuEvent event(QContextMenuEvent::Mouse, rect.center(), p.table()->viewport()->mapToGlobal(rect.center()));
            QApplication::sendEvent(p.table()->viewport(), &event);
        };
        choose(QStringLiteral("&Copy citation"));
        QCOMPARE(items, (QStringList{"&Copy citation", "&Export…", "&View", "&Go To"}));
        QCOMPARE(chosenTitles(p), QStringList{"alpha"});
        QCOMPARE(copiedLines(), QStringList{QStringLiteral("Moss, mia. 1995. “alpha.” The Kalmora, no. 2 (July): 5.")});
        choose(QStringLiteral("&Go To"));
        QCOMPARE(p.title(), QStringLiteral("alpha"));
        QVERIFY(boxes.shown().isEmpty());
    }

    // What a drag of the chosen rows carries: the references as text and the
    // records under the types reference managers take.
    void dragCarriesTheChosenRows()
    {
        FakeMessageBoxes boxes;
        ResultListProgram p;
        QVERIFY(p.openByShortcut());
        // Rows 1 and 4 are Bravo, an article, and echo, a disk; both must be in every format
        // checked below.
        clickRow(p, 1);
        clickRow(p, 4, Qt::ControlModifier);
        auto* view = qobject_cast<ResultTableView*>(p.table());
        QVERIFY(view && view->dragData);
        QCOMPARE(p.table()->model()->flags(p.table()->model()->index(1, 0)) & Qt::ItemIsDragEnabled, Qt::ItemIsDragEnabled);
        // The caller owns the data that dragData() returns; here no QDrag takes it over, so the
        // pointer frees it.
        std::unique_ptr<QMimeData> data(view->dragData());
        QVERIFY(data);
        // Two references are joined by a single line break, with none after the last.
        QCOMPARE(data->text().count(QLatin1Char('\n')), 1);
        QVERIFY(data->text().contains(QStringLiteral("“Bravo.”")) && data->text().contains(QStringLiteral("“echo.”")));
        QCOMPARE(data->data(QStringLiteral("application/x-research-info-systems")).count("TY  - MGZN\n"), 2);
        QCOMPARE(data->data(QStringLiteral("text/x-bibtex")).count("@article{"), 2);
        QVERIFY(data->data(QStringLiteral("application/vnd.citationstyles.csl+json")).startsWith("[\n{"));
        QVERIFY(boxes.shown().isEmpty());
    }
};

QTEST_MAIN(ResultChoiceTest)
#include "test_result_choice.moc"
