// The source viewer's Print: the whole text or the selection, page by page.
#include "FakeDialogs.h"
#include "FakeMessageBoxes.h"
#include "TestFiles.h"
#include "diskfiles/PlainTextPrint.h"
#include "diskfiles/SourceViewer.h"

#include <QFile>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

using namespace vantry;
using namespace vantry::testing;

namespace {

// Searches the raw bytes, so it depends on the PDF writer leaving page objects uncompressed and
// spelling the type with this one space.
int pdfPageCount(const QByteArray& pdf)
{
    // Page objects, not the page tree ("/Type /Pages").
    int count = 0;
    // "/Type /Page" is 11 bytes long, so the byte at + 11 follows it: an "s" there marks a node of
    // the page tree. Past the end mid() gives an empty array, which still counts as a page.
    for (qsizetype at = pdf.indexOf("/Type /Page"); at >= 0; at = pdf.indexOf("/Type /Page", at + 1))
        if (pdf.mid(at + 11, 1) != "s")
            ++count;
    return count;
}

// Text of one page, or of all pages (page 0); empty when pdftotext is missing.
QString pdfText(const QString& pdf, int page = 0)
{
    QStringList args{"-layout"};
    if (page > 0)
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    // The final "-" makes pdftotext write to standard output, from which the text is read; no text
    // file is left behind.
    QProcess p;
    p.start("pdftotext", args << pdf << "-");
    // This is also false when the program could not be started or takes longer than a minute, so
    // an empty result can mean more than an empty page.
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// The tests go through the Print button and judge the PDF that comes out. Each queues a callback
// that plays the print dialog: it points the printer at a PDF file and returns true to print or
// false to cancel. Page counts come from the file's bytes, the printed words from pdftotext.
class TestViewerPrint : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString file(const QString& name) const { return dir_.path() + '/' + name; }

private slots:
    void printsTheWholeText()
    {
        FakeMessageBoxes boxes;
        FakeDialogs dialogs;
        SourceViewer viewer;
        const int lineCount = 300;
        QByteArray source = numberedLines(lineCount);
        // A line too wide for the page, with a mark after the 255th character.
        source.insert(source.indexOf("line 0002"), QByteArray(250, 'w') + "WIDE!CUTMARK\r\n");
        const QString sourceName = file("LONG.PAS");
        write(sourceName, source);
        viewer.loadFile(sourceName);

        const QString pdf = file("out.pdf");
        QString docName = "unset";
        // The callback runs during the click below and holds pdf by reference, so the name must
        // live until then.
        dialogs.queuePrinter([&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        viewer.findChild<QToolButton*>("PrintButton")->click();

        QFile out(pdf);
        QVERIFY(out.open(QIODevice::ReadOnly));
        const int pages = pdfPageCount(out.readAll());
        // With three pages or more, the first and the last page checked below are different ones
        // with at least one between them.
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        // Checked ahead of the text, because an empty result would let the CUTMARK check pass
        // without having read anything.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QFAIL("pdftotext is missing: make test installs poppler-utils");
        const QString all = pdfText(pdf);
        // 250 letters and the five of "WIDE!" make exactly 255, the last characters printed;
        // CUTMARK starts at the 256th and must be cut off, not wrapped onto another line.
        QVERIFY(all.contains("WIDE!"));
        QVERIFY(!all.contains("CUTMARK"));
        // Each search starts where the previous line was found, so a line printed too early is
        // reported as well as one left out.
        int from = 0;
        for (int i = 1; i <= lineCount; ++i) {
            const QString line = QStringLiteral("line %1 begin;").arg(i, 4, 10, QLatin1Char('0'));
            const int at = all.indexOf(line, from);
            QVERIFY2(at >= 0, qPrintable(line + " missing or out of order"));
            from = at;
        }
        const QStringList first = pdfText(pdf, 1).split('\n', Qt::SkipEmptyParts);
        QVERIFY(first.first().trimmed().startsWith("line 0001 begin;"));
        // pdftotext ends a page with a form feed. Trimming before the split removes it, or it
        // would count as the last line.
        const QStringList last = pdfText(pdf, pages).trimmed().split('\n', Qt::SkipEmptyParts);
        QCOMPARE(last.last().trimmed(), QStringLiteral("line 0300 begin;"));
        // A full page holds many lines: no page holds only a few of them.
        QVERIFY(first.size() > 30);
    }

    void printsTheSelectionWhenPicked_data()
    {
        QTest::addColumn<int>("range");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("printed");
        QTest::newRow("selection picked") << int(QPrinter::Selection) << true << "line 0002 begin;\nline 0003";
        QTest::newRow("all picked") << int(QPrinter::AllPages) << true << "line 0001 begin;";
        // With nothing selected, the choice of a selection falls back to the whole text instead of
        // an empty print.
        QTest::newRow("selection picked, nothing selected") << int(QPrinter::Selection) << false << "line 0001 begin;";
    }

    void printsTheSelectionWhenPicked()
    {
        QFETCH(int, range);
        QFETCH(bool, selected);
        QFETCH(QString, printed);
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QFAIL("pdftotext is missing: make test installs poppler-utils");
        FakeMessageBoxes boxes;
        FakeDialogs dialogs;
        SourceViewer viewer;
        write(file("SEL.PAS"), numberedLines(5));
        viewer.loadFile(file("SEL.PAS"));
        if (selected) {
            QTextCursor cursor = viewer.memo()->textCursor();
            // Positions count a line end as one character, as the loaded text has it: the
            // selection runs from 17 to 17 + 17 + 9 = 43.
            cursor.setPosition(QStringLiteral("line 0001 begin;\n").size());
            cursor.setPosition(QStringLiteral("line 0001 begin;\nline 0002 begin;\nline 0003").size(), QTextCursor::KeepAnchor);
            viewer.memo()->setTextCursor(cursor);
        }
        const QString pdf = file("selection.pdf");
        dialogs.queuePrinter([&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPrintRange(QPrinter::PrintRange(range));
            return true;
        });
        viewer.findChild<QToolButton*>("PrintButton")->click();
        const QString text = pdfText(pdf).trimmed();
        QVERIFY2(text.startsWith(printed), qPrintable(text));
        // startsWith says nothing about what follows, so the last line of the file shows whether
        // more than the selection was printed.
        QCOMPARE(text.contains("line 0005"), !(selected && range == QPrinter::Selection));
    }

    void fullPagesEndWithoutAnEmptyPage()
    {
        FakeMessageBoxes boxes;
        FakeDialogs dialogs;
        SourceViewer viewer;
        auto pagesFor = [&](const QByteArray& text) {
            write(file("FULL.PAS"), text);
            viewer.loadFile(file("FULL.PAS"));
            const QString pdf = file("full.pdf");
            // The name is used again for each print; without this, a print that wrote nothing
            // would be judged by the PDF before it.
            QFile::remove(pdf);
            dialogs.queuePrinter([&](QPrinter& printer) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
                return true;
            });
            viewer.findChild<QToolButton*>("PrintButton")->click();
            QFile out(pdf);
            return out.open(QIODevice::ReadOnly) ? pdfPageCount(out.readAll()) : -1;
        };
        // Takes off the last "\r\n", two bytes, so that the text ends with its last line.
        auto linesWithoutLastEnd = [](int count) { return numberedLines(count).chopped(2); };
        // The most lines one page holds: found by halving between 1 and 512.
        int fits = 1, over = 512;
        // The halving needs an upper end that does not fit on one page, and this makes sure of it.
        QCOMPARE(pagesFor(linesWithoutLastEnd(over)) > 1, true);
        while (over - fits > 1) {
            // Throughout, fits lines take one page and over lines take more. The first middle is
            // (1 + 512) / 2 = 256, which replaces one end or the other; after at most nine rounds
            // the two are neighbours and fits is the most a page holds.
            const int middle = (fits + over) / 2;
            (pagesFor(linesWithoutLastEnd(middle)) == 1 ? fits : over) = middle;
        }
        // The same lines, each with its line end, as files end: still one page.
        QCOMPARE(pagesFor(numberedLines(fits)), 1);
        // Two pages filled to the last line, again with a line end after it, must not start a
        // third.
        QCOMPARE(pagesFor(numberedLines(2 * fits)), 2);
        // A line end closes its line and opens no new one, but only the last is treated so: the
        // blank line in "a\n\n" stays, and an empty text still gives one empty line.
        QCOMPARE(printedLines("a\nb\n"), (QStringList{"a", "b"}));
        QCOMPARE(printedLines("a\n\n"), (QStringList{"a", ""}));
        QCOMPARE(printedLines(""), QStringList{""});
    }

    void cancelledPrintPrintsNothing()
    {
        FakeMessageBoxes boxes;
        FakeDialogs dialogs;
        SourceViewer viewer;
        const QString pdf = file("none.pdf");
        dialogs.queuePrinter([&](QPrinter& printer) {
            // The printer is set up just as for a real print, so only the false returned below can
            // be what keeps the file from being written.
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return false;
        });
        viewer.findChild<QToolButton*>("PrintButton")->click();
        // Shows that the dialog was really asked; a button that did nothing would also leave no
        // file.
        QCOMPARE(dialogs.printerRequests(), 1);
        QVERIFY(!QFile::exists(pdf));
    }

};

QTEST_MAIN(TestViewerPrint)
#include "test_viewer_print.moc"
