// Copy citation and Export… of the main window's menu.
#include "FakeDialogs.h"
#include "FakeHelpViewer.h"
#include "MenuItemHelp.h"
#include "FakeMessageBoxes.h"
#include "MainWindowProgram.h"
#include "platform/ProgramCursor.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>

using namespace vantry;
using namespace vantry::testing;
using Program = MainWindowProgram;

namespace {

// Opens the menu from the "?" button and picks `item` with the keyboard.
void chooseFromMenu(Program& p, const char* item)
{
    auto* menu = p.form()->findChild<QMenu*>("PopupMenu1");
    QVERIFY(menu);
    QAction* action = menu->findChild<QAction*>(QString::fromLatin1(item));
    QVERIFY(action);
    bool chosen = false;
    QTimer::singleShot(0, menu, [&] {
        QTRY_VERIFY(menu->isVisible());
        menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
        chosen = true;
    });
    p.click("HelpButton");
    QVERIFY(chosen);
}

QByteArray fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class CitationMenuTest : public QObject {
    Q_OBJECT
private slots:
    void copyCitationOfTheCurrentArticle()
    {
        FakeMessageBoxes boxes;
        Program p(smallCollection());
        p.start();
        p.click("Next"); // the Disk row: no page in its reference
        chooseFromMenu(p, "CopyCitation");
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->text(), QStringLiteral("Bo Brand: Title 2. The Kalmora, issue 1 (April 1995)."));
        const QByteArray ris = data->data(QStringLiteral("application/x-research-info-systems"));
        QVERIFY2(ris.startsWith("TY  - MGZN\nAU  - Bo Brand\nTI  - Title 2\n"), ris.constData());
        QVERIFY2(ris.contains("ID  - kalmora1995-002\nER  - \n"), ris.constData());
        QCOMPARE(boxes.count(), 0);
    }

    void exportWritesTheWholeList_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("recordStart");
        QTest::newRow("BibTeX") << QStringLiteral("BibTeX (*.bib)") << QByteArray("@article{kalmora1995-001,\n  author = {Ann Archer and Bo Brand and Cy Cole},")
                                << QByteArray("@article{");
        QTest::newRow("RIS") << QStringLiteral("RIS (*.ris)") << QByteArray("TY  - MGZN\nAU  - Ann Archer\nAU  - Bo Brand\nAU  - Cy Cole\n")
                             << QByteArray("TY  - MGZN");
    }

    void exportWritesTheWholeList()
    {
        QFETCH(QString, filter);
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, recordStart);
        FakeMessageBoxes boxes;
        FakeDialogs dialogs;
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("list.txt"));
        Program p(smallCollection());
        p.start();

        dialogs.queueSaveFile(QString(), filter); // Cancel writes nothing
        chooseFromMenu(p, "ExportCitations");
        QVERIFY(!QFile::exists(path));

        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an earlier file the user agreed to replace, longer than nothing");
        old.close();
        dialogs.queueSaveFile(path, filter);
        chooseFromMenu(p, "ExportCitations");
        const QByteArray text = fileText(path);
        QVERIFY2(text.startsWith(start), text.constData());
        QCOMPARE(text.count(recordStart), 6);
        QVERIFY(!text.contains("earlier"));
        QVERIFY(programCursor() != CursorSetting::HourGlass); // not left waiting
        QCOMPARE(dialogs.saveFileRequests().size(), 2);
        QVERIFY(dialogs.saveFileRequests().first().contains(QStringLiteral("BibTeX (*.bib)")));
        QCOMPARE(boxes.count(), 0);
    }

    void exportIntoAnUnwritablePlaceSaysSo()
    {
        FakeMessageBoxes boxes;
        FakeDialogs dialogs;
        Program p(smallCollection());
        p.start();
        dialogs.queueSaveFile(QStringLiteral("/nonexistent-directory/list.ris"), QStringLiteral("RIS (*.ris)"));
        boxes.expect(BoxKind::Error, QStringLiteral("Cannot write "));
        chooseFromMenu(p, "ExportCitations");
        QCOMPARE(boxes.pending(), 0);
        QCOMPARE(boxes.count(), 1);
        QVERIFY(programCursor() != CursorSetting::HourGlass); // not left waiting
    }

    void f1OnACitationItemShowsItsHelpPage_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("Copy citation") << QStringLiteral("CopyCitation");
        QTest::newRow("Export") << QStringLiteral("ExportCitations");
    }

    void f1OnACitationItemShowsItsHelpPage()
    {
        QFETCH(QString, item);
        FakeDialogs dialogs; // an export started by mistake would fail on its unexpected dialog
        Program p(smallCollection());
        p.start();
        QCOMPARE(helpOfMenuItem(p.form(), qPrintable(item)), QList<int>{370});
    }
};

QTEST_MAIN(CitationMenuTest)
#include "test_citation_menu.moc"
