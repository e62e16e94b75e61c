/*
 * Checks how source files are decoded, loaded, shown and stepped through, by driving a real
 * SourceViewer through its buttons, its memo and some direct calls. Fakes stand in for the font
 * dialog, the message boxes and the help viewer: a test sets one up before the click or key that
 * needs it, queues answers where a choice is wanted, and reads back what was asked. The files live
 * in one temporary directory that the tests share, so a name can be left over from an earlier
 * test. The decoding and refusal tests need no window and call the loading functions themselves.
 */
#include "TestFiles.h"
#include "FakeDialogs.h"
#include "FakeHelpViewer.h"
#include "FakeMessageBoxes.h"
#include "diskfiles/PlainTextPrint.h"
#include "diskfiles/SourceText.h"
#include "diskfiles/SourceViewer.h"
#include "platform/Error.h"
#include "widgets/HelpViewer.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextBlock>
#include <QToolButton>

using namespace vantry;
using namespace vantry::testing;

class TestViewer : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // GONE.PAS and MISSING.PAS must stay unwritten by the tests here, since two of them rely on
    // those files being absent.
    QString file(const QString& name) const { return dir_.path() + '/' + name; }

private slots:

    // Lines are held several to a block: they must still read back, copy and
    // step (cursor down) as the file's own lines.
    void longFileReadsBackLineByLine()
    {
        FakeMessageBoxes boxes;
        SourceViewer viewer;
        // The last line has no line end, so the comparison also fails if loading adds one or drops
        // the unfinished line.
        const QByteArray source = numberedLines(1000) + "no line end at the end";
        write(file("MANY.PAS"), source);
        viewer.loadFile(file("MANY.PAS"));
        QString expected = QString::fromLatin1(source);
        expected.replace("\r\n", "\n");
        QCOMPARE(viewer.memo()->toPlainText(), expected);
        // 1001 lines in fewer than 100 blocks means more than ten lines to a block on average; one
        // block per line would fail here.
        QVERIFY(viewer.memo()->document()->blockCount() < 100);

        QTextCursor cursor(viewer.memo()->document());
        viewer.memo()->setTextCursor(cursor);
        for (int i = 0; i < 70; ++i)
            viewer.memo()->moveCursor(QTextCursor::Down);
        // After the steps down, cursor and anchor both stand at the start of the line. Going to
        // its end and back with the anchor kept must bring the cursor onto the anchor again; the
        // selection then made on the copy covers this line alone, not its neighbours in the same
        // block.
        viewer.memo()->moveCursor(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
        viewer.memo()->moveCursor(QTextCursor::StartOfLine, QTextCursor::KeepAnchor);
        cursor = viewer.memo()->textCursor();
        cursor.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
        QCOMPARE(cursor.selectedText(), QStringLiteral("line 0071 begin;"));
    }

    void decodesText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("begin end.") << "begin end.";
        QTest::newRow("utf-8") << QByteArray("Gr\xc3\xbc\xc3\x9f \xe2\x82\xac") << QString::fromUtf8("Grüß €");
        QTest::newRow("utf-8 with byte-order mark") << QByteArray("\xef\xbb\xbfx := 1;") << "x := 1;";
        // The byte FC cannot occur in UTF-8, so the whole text is read as windows-1252: 80 becomes
        // the euro sign, 93 and 94 the curly quotes, 85 the ellipsis.
        QTest::newRow("windows-1252") << QByteArray("Gr\xfc\xdf \x80 \x93q\x94 \x85")
                                      << QString::fromUtf8("Grüß € “q” …");
        // C3 BC alone would be a valid UTF-8 "ü", but the lone FC at the end makes the text as a
        // whole invalid. The choice of encoding is made once for all bytes, so the pair comes out
        // as two characters.
        QTest::newRow("invalid utf-8 is windows-1252")
            << QByteArray("\xc3\xbc and \xfc") << QString::fromUtf8("Ã¼ and ü");
        // Windows-1252 gives these five bytes no character; they must come through as the control
        // characters of the same number, not as replacement marks.
        QTest::newRow("unassigned windows-1252 bytes") << QByteArray("\x81\x8d\x8f\x90\x9d")
                                                       << QString::fromUtf16(u"\u0081\u008d\u008f\u0090\u009d");
        QTest::newRow("dos line ends") << QByteArray("a\r\nb\r\n\r\nc") << "a\nb\n\nc";
        QTest::newRow("a carriage return alone stays") << QByteArray("a\rb\r") << "a\rb\r";
        // Only the one return directly before a line feed belongs to the line end. In "a\r\r\r\n"
        // the first two returns stay and the third goes, and the line feed after it remains a line
        // end of its own.
        QTest::newRow("returns before one line end") << QByteArray("\r\r\na\r\r\r\n\n") << "\r\na\r\r\n\n";
        QTest::newRow("unix and dos line ends mixed") << QByteArray("x\ny\r\nz\n\r\n") << "x\ny\nz\n\n";
        QTest::newRow("dos line ends in windows-1252") << QByteArray("\xfc\r\n\x80") << QString::fromUtf8("ü\n€");
        QTest::newRow("empty") << QByteArray() << "";
    }
    void decodesText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(decodeSourceText(bytes), text);
    }

    void refusesFilesItCannotShow()
    {
        const QString missing = file("GONE.PAS");
        try {
            loadSourceText(missing);
            QFAIL("no error");
        } catch (const Error& e) {
            QCOMPARE(e.message(), "Cannot open file " + missing);
        }
        const QString huge = file("HUGE.TXT");
        {
            // The inner scope closes the file before it is loaded. One byte over the limit is the
            // smallest size that must be refused, and resize sets it without writing the content.
            QFile f(huge);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(MaxViewedFileSize + 1)); // sparse
        }
        try {
            loadSourceText(huge);
            QFAIL("no error");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(huge) && e.message().contains("64 MB"), qPrintable(e.message()));
        }
        QFile::remove(huge);
    }

    void hasItsControls()
    {
        SourceViewer viewer;
        QCOMPARE(viewer.objectName(), "ViewerForm");
        const QList<std::pair<const char*, QString>> buttons{{"FontButton", "Change font"},
                                                            {"PrintButton", "Print this file"},
                                                            {"SpeedButton1", "Copy selected text to clipboard"},
                                                            {"NextButton", "View next file"}};
        for (const auto& [name, hint] : buttons) {
            auto* b = viewer.findChild<QToolButton*>(name);
            QVERIFY2(b, name);
            QCOMPARE(b->toolTip(), hint);
            // A button that took the focus on a click would take it away from the text.
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
            QVERIFY(!b->icon().isNull());
        }
        auto* memo = viewer.findChild<QPlainTextEdit*>("Memo1");
        QVERIFY(memo);
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
        // family() gives the name that was asked for, not the font found for it, so this holds
        // even where Courier New is not installed.
        QCOMPARE(memo->font().family(), "Courier New");
        QCOMPARE(memo->font().pointSize(), 10);
        // The system's fixed-pitch font stands in (fontconfig may not flag it as fixed).
        const QFontMetrics metrics(memo->font());
        QCOMPARE(metrics.horizontalAdvance('i'), metrics.horizontalAdvance('W'));
        QVERIFY(!memo->isReadOnly());
    }

    void fontDialogChangesTheTextFont()
    {
        FakeMessageBoxes boxes;
        FakeDialogs dialogs;
        SourceViewer viewer;
        QFont chosen(QStringLiteral("DejaVu Sans Mono"), 14);
        // One answer for each of the three clicks, in this order; an empty one stands for a
        // cancelled dialog.
        dialogs.queueFont(std::nullopt);
        dialogs.queueFont(chosen);
        dialogs.queueFont(std::nullopt);
        auto* fontButton = viewer.findChild<QToolButton*>("FontButton");
        // QFontInfo tells the font really used on the screen, where memo()->font() only tells the
        // one requested.
        const QString shownFamily = QFontInfo(viewer.memo()->font()).family();

        fontButton->click(); // cancelled
        QCOMPARE(viewer.memo()->font().family(), "Courier New");
        fontButton->click();
        QCOMPARE(viewer.memo()->font().pointSize(), 14);
        fontButton->click(); // starts from the font in use
        QCOMPARE(dialogs.fontRequests().size(), 3);
        // The dialog starts from the family on the screen: Courier New is not installed everywhere.
        QCOMPARE(dialogs.fontRequests()[0].family(), shownFamily);
        QVERIFY(QFontDatabase::families().contains(dialogs.fontRequests()[0].family()));
        // The requests hold the font each dialog was opened with: 10 points before any change, and
        // 14 at the third click, after the second one's choice was applied.
        QCOMPARE(dialogs.fontRequests()[0].pointSize(), 10);
        QCOMPARE(dialogs.fontRequests()[2].pointSize(), 14);
    }

    void copiesOnlyASelection()
    {
        FakeMessageBoxes boxes;
        SourceViewer viewer;
        viewer.memo()->setPlainText("first line\nsecond line");
        QClipboard* clipboard = QApplication::clipboard();
        // A known text is put there first, so that a click with nothing selected can be seen to
        // leave the clipboard alone.
        clipboard->setText("kept");
        auto* copy = viewer.findChild<QToolButton*>("SpeedButton1");

        copy->click();
        QCOMPARE(clipboard->text(), "kept");

        QTextCursor cursor = viewer.memo()->textCursor();
        // "first " is 6 characters long and "second" ends at 17, so the selection crosses the line
        // end. QTextCursor's selectedText would give a paragraph separator there; the clipboard
        // must hold a plain line feed.
        cursor.setPosition(6);
        cursor.setPosition(17, QTextCursor::KeepAnchor);
        viewer.memo()->setTextCursor(cursor);
        copy->click();
        QCOMPARE(clipboard->text(), "line\nsecond");
    }

    void nextStepsThroughTheFiles()
    {
        FakeMessageBoxes boxes;
        const QStringList names{file("A.PAS"), file("B.PAS"), file("C.PAS")};
        for (const QString& name : names)
            write(name, "unit " + QFileInfo(name).baseName().toLatin1() + ";");
        SourceViewer viewer;
        viewer.showFile(names[0]);
        // The list includes the file already shown, so the first Next goes to names[1], not to
        // names[0].
        viewer.setFileList(names);
        viewer.show();
        auto* next = viewer.findChild<QToolButton*>("NextButton");

        next->click();
        QCOMPARE(viewer.memo()->toPlainText(), "unit B;");
        QCOMPARE(viewer.windowTitle(), "Source Viewer: " + names[1]);
        QCOMPARE(next->toolTip(), "View next file");
        // Of three files the second is shown: the index already points at the one after it, 2, and
        // 3 - 2 = 1 remains. At the last file the index is 3, nothing remains, and Next closes the
        // window instead.
        QCOMPARE(viewer.filesRemaining(), 1);
        QCOMPARE(viewer.nextFileIndex(), 2);
        next->click();
        QCOMPARE(viewer.memo()->toPlainText(), "unit C;");
        QCOMPARE(next->toolTip(), "Return to file list");
        QCOMPARE(viewer.filesRemaining(), 0);
        QCOMPARE(viewer.nextFileIndex(), 3);
        QCOMPARE(viewer.windowTitle(), "Source Viewer: " + names[2]);
        QVERIFY(viewer.isVisible());
        next->click();
        QVERIFY(!viewer.isVisible());
    }

    void nextOnAFileThatIsGone()
    {
        FakeMessageBoxes boxes;
        const QStringList names{file("A.PAS"), file("MISSING.PAS"), file("C.PAS")};
        write(names[0], "unit A;");
        write(names[2], "unit C;");
        SourceViewer viewer;
        viewer.loadFile(names[0]);
        viewer.setFileList(names);
        viewer.setNextHint("View next file");
        viewer.show();
        auto* next = viewer.findChild<QToolButton*>("NextButton");

        // The expected box is announced before the click that brings it up.
        boxes.expect(BoxKind::Stop, "Cannot open file");
        next->click();

        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, BoxKind::Stop);
        // The box ends the message with a full stop, which the error thrown by loadSourceText does
        // not have.
        QCOMPARE(boxes.last().text, "Cannot open file " + names[1] + ".");
        QVERIFY(viewer.isVisible());
        // The failed file leaves an empty text and a title without a name, so unit A is not left
        // standing as if it were the file asked for.
        QCOMPARE(viewer.memo()->toPlainText(), "");
        QCOMPARE(viewer.windowTitle(), "Source Viewer: ");
        // The way on is not blocked: the next Next shows the file after it.
        QCOMPARE(viewer.filesRemaining(), 1);
        QCOMPARE(viewer.nextFileIndex(), 2);
        QCOMPARE(next->toolTip(), "View next file");
        next->click();
        // Still 1: going on to C.PAS brings up no second box.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(viewer.memo()->toPlainText(), "unit C;");
        QCOMPARE(viewer.windowTitle(), "Source Viewer: " + names[2]);
        QCOMPARE(next->toolTip(), "Return to file list");
        next->click();
        QVERIFY(!viewer.isVisible());
    }

    void f1ShowsItsHelpTopic()
    {
        FakeMessageBoxes boxes;
        FakeHelpViewer help;
        SourceViewer viewer;
        viewer.show();
        // Without an active window the memo has no keyboard focus, and the focus check at the end
        // would fail.
        QVERIFY(QTest::qWaitForWindowActive(&viewer));
        QTest::keyClick(viewer.memo(), Qt::Key_F1);
        // Comparing the whole list also shows that one key press asks for help just once.
        QCOMPARE(help.contexts, QList<int>{350});
        QCOMPARE(QApplication::focusWidget(), viewer.memo());
    }
};

// The viewer, its fonts and the clipboard need a full QApplication, which QTEST_MAIN sets up here;
// a guiless main would not do.
QTEST_MAIN(TestViewer)
#include "test_viewer.moc"
