// The program by keyboard alone: the navigator's shortcuts, Tab through every
// control, the author tabs, the viewer's keys, Escape.
#include "FakeDialogs.h"
#include "FakeHelpViewer.h"
#include "FakeMessageBoxes.h"
#include "ProgramWindows.h"
#include "diskfiles/DiskFileBrowser.h"
#include "diskfiles/SourceViewer.h"
#include "widgets/HelpWindow.h"
#include "widgets/KeyboardAccess.h"
#include "browser/MainWindow.h"
#include "query/QueryDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

using namespace vantry;
using namespace vantry::testing;

namespace {

// The navigator's position text, such as "Article 2/4"; the tests read it to see which record a
// key led to.
QString status(const ProgramWindows& program) { return program.child<QLabel>("StatusLabel")->text(); }

// Shows the main window active with the focus on the named control.
void focusOn(ProgramWindows& program, const char* name)
{
    // The window has to be active first, because QApplication::focusWidget() reports a widget of
    // the active window, and the tests send their keys to that widget.
    QWidget* window = program.open(QStringLiteral("main window"));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QWidget* control = program.child<QWidget>(name);
    control->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), control);
}

// Takes the first key combination of the parsed text, so "Ctrl+Home" gives Key_Home with
// ControlModifier. The text must parse to a non-empty sequence; a second combination after a comma
// would be dropped.
QKeyCombination combination(const QString& text) { return QKeySequence(text)[0]; }

} // namespace

// Tests that need windows build their own ProgramWindows, so the record position starts afresh in
// each of them. FakeMessageBoxes is declared before it and is therefore destroyed after it.
class KeyboardTest : public QObject {
    Q_OBJECT
private slots:
    void navigatorKeysWorkFromEveryControl_data()
    {
        // The control is kept as bytes because focusOn takes a const char*. Starting on article 2
        // gives a move in either direction a visible effect: first and prior end on 1/4, next on
        // 3/4, last on 4/4.
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // Every row starts on article 2 of 4.
        QTest::newRow("Ctrl+Home in the title") << QByteArray("EditTitle") << "Ctrl+Home" << "Article 1/4";
        QTest::newRow("Ctrl+PgUp in the grid") << QByteArray("DBGrid1") << "Ctrl+PgUp" << "Article 1/4";
        QTest::newRow("Alt+Left in the biography") << QByteArray("MemoBioEmail") << "Alt+Left" << "Article 1/4";
        QTest::newRow("Ctrl+PgDown in the summary") << QByteArray("EditSummary") << "Ctrl+PgDown" << "Article 3/4";
        QTest::newRow("Alt+Right on the author tabs") << QByteArray("TabSetAuthor") << "Alt+Right" << "Article 3/4";
        QTest::newRow("Ctrl+End in the issue") << QByteArray("EditIssue") << "Ctrl+End" << "Article 4/4";
    }
    void navigatorKeysWorkFromEveryControl()
    {
        QFETCH(QByteArray, control);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        FakeMessageBoxes boxes;
        ProgramWindows program;
        // This comes before focusOn, so that the key is pressed with the focus on the row's
        // control and nothing happens in between.
        program.child<QToolButton>("Next")->click();
        QCOMPARE(status(program), QStringLiteral("Article 2/4"));
        focusOn(program, control.constData());
        const QKeyCombination k = combination(key);
        // The key goes to the focused control and not to the window, as a real key press would.
        // Text fields have uses of their own for keys such as Ctrl+Home, and the navigator must
        // get the key all the same.
        QTest::keyClick(QApplication::focusWidget(), k.key(), k.keyboardModifiers());
        QCOMPARE(status(program), expected);
    }

    void disabledButtonsTakeNoKeys()
    {
        FakeMessageBoxes boxes;
        ProgramWindows program;
        focusOn(program, "EditTitle");
        auto* first = program.child<QToolButton>("First");
        QVERIFY(!first->isEnabled());
        int moves = 0;
        // The status text alone could not tell a refused key from an accepted one, since a move to
        // the first record from article 1 shows 1/4 again. Counting the clicks can.
        connect(first, &QToolButton::clicked, this, [&moves] { ++moves; });
        connect(program.child<QToolButton>("Prior"), &QToolButton::clicked, this, [&moves] { ++moves; });
        for (const char* key : {"Ctrl+Home", "Ctrl+PgUp", "Alt+Left"}) {
            const QKeyCombination k = combination(QLatin1String(key));
            QTest::keyClick(QApplication::focusWidget(), k.key(), k.keyboardModifiers());
        }
        QCOMPARE(moves, 0);
        QCOMPARE(status(program), QStringLiteral("Article 1/4"));
    }

    void hintsShowTheKeys_data()
    {
        // The window text is handed to ProgramWindows::open and the button is an object name. A
        // hint is the plain text followed by its keys in brackets, in the order hintWithShortcuts
        // lists them.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QString>("hint");
        QTest::newRow("first") << "main window" << QByteArray("First") << "First record (Ctrl+Home)";
        QTest::newRow("prior") << "main window" << QByteArray("Prior") << "Prior record (Ctrl+PgUp, Alt+Left)";
        QTest::newRow("next") << "main window" << QByteArray("Next") << "Next record (Ctrl+PgDown, Alt+Right)";
        QTest::newRow("last") << "main window" << QByteArray("Last") << "Last record (Ctrl+End)";
        QTest::newRow("help") << "main window" << QByteArray("HelpButton") << "Help and About information for Vantry (Alt+H)";
        QTest::newRow("exit") << "main window" << QByteArray("BtnClose") << "Exit (Ctrl+Q)";
        QTest::newRow("font") << "source viewer" << QByteArray("FontButton") << "Change font (Ctrl+D)";
        QTest::newRow("print") << "source viewer" << QByteArray("PrintButton") << "Print this file (Ctrl+P)";
        QTest::newRow("copy") << "source viewer" << QByteArray("SpeedButton1") << "Copy selected text to clipboard (Ctrl+C)";
        QTest::newRow("next file") << "source viewer" << QByteArray("NextButton") << "View next file (Ctrl+PgDown, Alt+Right)";
    }
    void hintsShowTheKeys()
    {
        QFETCH(QString, window);
        QFETCH(QByteArray, button);
        QFETCH(QString, hint);
        FakeMessageBoxes boxes;
        ProgramWindows program;
        auto* b = program.open(window)->findChild<QToolButton*>(QLatin1String(button));
        QVERIFY(b);
        const QPoint inside = b->rect().center();
        // A tooltip event sent by hand stands in for the mouse resting on the button. It carries
        // the same point twice, in the button's coordinates and in the screen's.
        QHelpEvent help(QEvent::ToolTip, inside, b->mapToGlobal(inside));
        QApplication::sendEvent(b, &help);
        QTRY_COMPARE(QToolTip::text(), hint);
        // QToolTip holds one text for the whole application, so the tip is dismissed before
        // another row reads it.
        QToolTip::hideText();
    }

    void tabGoesRoundEveryControlOfTheMainWindow()
    {
        FakeMessageBoxes boxes;
        ProgramWindows program;
        focusOn(program, "EditTitle");
        QStringList visited{QStringLiteral("EditTitle")};
        // The limit of 20 steps is twice the ten stops expected, and it ends the loop should the
        // focus never come back to the title. A focus stuck on one control repeats its name in the
        // list, and the comparison then fails.
        for (int i = 0; i < 20; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const QString name = QApplication::focusWidget()->objectName();
            // The return to EditTitle ends the round without being added, so the list holds the
            // title once and the focus is left there for the step back below.
            if (name == visited.first())
                break;
            visited.append(name);
        }
        QCOMPARE(visited, (QStringList{"EditTitle", "EditArticleType", "EditIssue", "EditIssueMonthYear",
                                       "EditPageNumber", "EditSummary", "EditAuthorName", "MemoBioEmail", "DBGrid1",
                                       "TabSetAuthor"}));
        // And back round with Shift+Tab.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        // The round ended on EditTitle, so one step back must reach its last stop.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("TabSetAuthor"));
    }

    void ctrlQEndsTheProgram()
    {
        FakeMessageBoxes boxes;
        ProgramWindows program;
        focusOn(program, "MemoBioEmail");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
        // The end of the program is seen here as the main window being hidden, not as the process
        // leaving its event loop.
        QVERIFY(!program.started.mainWindow->isVisible());
    }

    void authorTabsSwitchByArrows()
    {
        FakeMessageBoxes boxes;
        ProgramWindows program;
        focusOn(program, "TabSetAuthor");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        // Tabs count from 0, so one step right from the first tab gives index 1.
        QCOMPARE(program.child<QTabBar>("TabSetAuthor")->currentIndex(), 1);
        // Shows that the change of tab reached the author's fields and not just the tab bar.
        QCOMPARE(program.child<QLineEdit>("EditAuthorName")->text(), QStringLiteral("Bo Brand"));
    }

    void viewerKeys()
    {
        FakeMessageBoxes boxes;
        FakeDialogs dialogs;
        ProgramWindows program;
        QWidget* viewer = program.open(QStringLiteral("source viewer"));
        viewer->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(viewer));
        QWidget* text = program.viewer->memo();
        // The test sets no focus itself: opening the viewer must leave it in the text, or the keys
        // below would not work without the mouse.
        QTRY_COMPARE(QApplication::focusWidget(), text);

        // The answer is queued before the key press, because the request has already been counted
        // when keyClick returns.
        dialogs.queueFont(std::nullopt);
        QTest::keyClick(text, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(dialogs.fontRequests().size(), 1);

        // The callback returns false and leaves the printer alone; what counts is that Ctrl+P
        // asked for a printer once.
        dialogs.queuePrinter([](QPrinter&) { return false; });
        QTest::keyClick(text, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(dialogs.printerRequests(), 1);

        // A known text goes on the clipboard first, so that a Ctrl+C without effect cannot pass on
        // something left there earlier.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("unit A;\n"));

        // One file: Next returns to the file list.
        program.viewer->setFileList({QStringLiteral("A.PAS")});
        QTest::keyClick(text, Qt::Key_PageDown, Qt::ControlModifier);
        // The viewer is hidden from here on, so this step has to stay the last.
        QVERIFY(!viewer->isVisible());
    }

    void escapeClosesTheSecondaryWindows_data()
    {
        QTest::addColumn<QString>("window");
        // The same text names the test row and tells ProgramWindows::open which window to show.
        for (const char* name : {"query dialog", "disk file browser", "source viewer", "help window", "splash"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void escapeClosesTheSecondaryWindows()
    {
        QFETCH(QString, window);
        FakeMessageBoxes boxes;
        ProgramWindows program;
        // A window may delete itself on closing. QPointer then turns null, where a plain pointer
        // would dangle in the check at the end.
        QPointer<QWidget> shown = program.open(window);
        shown->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shown));
        // Without a focused control the key goes to the window itself.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : shown.data();
        QTest::keyClick(target, Qt::Key_Escape);
        // Gone and hidden both count as closed, and the check is repeated for a while since either
        // may happen after the key press returns.
        QTRY_VERIFY(!shown || !shown->isVisible());
    }

    void hintWithShortcutsText()
    {
        // Without shortcuts the hint stays as it is, with no empty brackets.
        QCOMPARE(hintWithShortcuts(QStringLiteral("Exit"), {}), QStringLiteral("Exit"));
        QCOMPARE(hintWithShortcuts(QStringLiteral("Next record"),
                                   {QKeySequence(Qt::CTRL | Qt::Key_PageDown), QKeySequence(Qt::ALT | Qt::Key_Right)}),
                 QStringLiteral("Next record (Ctrl+PgDown, Alt+Right)"));
    }
};

QTEST_MAIN(KeyboardTest)
#include "test_keyboard.moc"
