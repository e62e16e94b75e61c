// Copy citation and Export… of the main window's menu.
#include "FakeDialogs.h"
#include "FakeHelpViewer.h"
#include "MenuItemHelp.h"
#include "FakeMessageBoxes.h"
#include "MainWindowProgram.h"
#include "platform/ProgramCursor.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>

using namespace vantry;
using namespace vantry::testing;
using Program = MainWindowProgram;

namespace {

// Opens the menu from the "?" button and picks `item` with the keyboard.
void chooseFromMenu(Program& p, const char* item)
{
    // A failed QVERIFY in here returns from this helper only; the caller goes on to its own
    // checks.
    auto* menu = p.form()->findChild<QMenu*>("PopupMenu1");
    QVERIFY(menu);
    QAction* action = menu->findChild<QAction*>(QString::fromLatin1(item));
    QVERIFY(action);
    bool chosen = false;
    // Queued before the click, so that it fires in the event loop that runs while the menu is
    // open. It captures locals by reference and so has to run before this function returns.
    QTimer::singleShot(0, menu, [&] {
        QTRY_VERIFY(menu->isVisible());
        menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
        // Set after the key press has been handled. If the menu never became visible, QTRY_VERIFY
        // leaves the lambda early and the flag stays false, which the last check reports.
        chosen = true;
    });
    p.click("HelpButton");
    QVERIFY(chosen);
}

QByteArray fileText(const QString& path)
{
    // An unreadable or absent file gives the marker, never an empty array, so it cannot pass for
    // an empty export.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Enough articles that writing them takes well over the progress dialog's wait,
// on any machine: the dialog comes up within a fraction of the whole.
CollectionData manyArticles()
{
    CollectionData d = smallCollection();
    // A copy, not a reference, because clear() destroys the row it is taken from.
    const ArticleRow model = d.articles.first();
    d.articles.clear();
    for (int id = 1; id <= 60000; ++id) {
        ArticleRow r = model;
        r.id = id;
        r.title = QStringLiteral("Title %1").arg(id);
        // Spreads the articles over issues 1 to 601, up to 100 in each.
        r.issue = 1 + id / 100;
        d.articles.append(r);
    }
    d.keywords.clear();
    return d;
}

} // namespace

// Each test starts its own program on a small or large collection and works the menu as a user
// would. The fakes are created before the program, so they are in place when it starts and outlive
// it. Answers to dialogs and expected message boxes are queued before chooseFromMenu, because the
// dialogs come up while that call is still running; the results are checked once it returns.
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
        // The clipboard holds the same article twice: as a plain reference line and as a RIS
        // record under its own MIME type.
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
        // The filter picked in the dialog decides the format. The path is list.txt for both rows,
        // so the extension gives no hint.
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
        // Closed before the export, so that the old text is really on the disk and no open handle
        // stands in the way of replacing it.
        old.close();
        dialogs.queueSaveFile(path, filter);
        chooseFromMenu(p, "ExportCitations");
        const QByteArray text = fileText(path);
        QVERIFY2(text.startsWith(start), text.constData());
        // One match for each article of the small collection; a leftover or doubled record would
        // change the count.
        QCOMPARE(text.count(recordStart), 6);
        QVERIFY(!text.contains("earlier"));
        QVERIFY(programCursor() != CursorSetting::HourGlass); // not left waiting
        // Both choices asked for a file name, the cancelled one included.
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
        // Pending 0 and count 1 together mean that this box was shown and no other.
        boxes.expect(BoxKind::Error, QStringLiteral("Cannot write "));
        chooseFromMenu(p, "ExportCitations");
        QCOMPARE(boxes.pending(), 0);
        QCOMPARE(boxes.count(), 1);
        QVERIFY(programCursor() != CursorSetting::HourGlass); // not left waiting
    }

    // A long export shows its progress over the window; Esc on it stops the
    // export, and the earlier file is as it was, with nothing written beside it.
    void escOnTheProgressLeavesTheEarlierFile()
    {
        FakeMessageBoxes boxes;
        FakeDialogs dialogs;
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("list.ris"));
        {
            // The inner scope ends the QFile, which writes its buffer and closes it before the
            // export starts.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an earlier file");
        }
        Program p(manyArticles());
        p.start();
        dialogs.queueSaveFile(path, QStringLiteral("RIS (*.ris)"));
        // Read while the dialog is up, since it may be gone by the time the export has returned.
        QString shownText, shownName;
        bool pressed = false;
        // The dialog handles events while it is up; it is found and answered then.
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            auto* progress = p.form()->findChild<QProgressDialog*>(QStringLiteral("ProgressCitationExport"));
            // The timer fires on each pass of the event loop, so most calls may find no dialog yet
            // and just return. The pressed flag also turns away a call made from within the wait
            // or key press below, both of which can process events.
            if (pressed || !progress || !progress->isVisible())
                return;
            pressed = true;
            watch.stop();
            shownText = progress->labelText();
            shownName = progress->accessibleName();
            progress->activateWindow();
            (void)QTest::qWaitForWindowActive(progress);
            QTest::keyClick(progress, Qt::Key_Escape);
        });
        // An interval of 0 fires whenever the loop has handled its waiting events, so the dialog
        // is found soon after it appears.
        watch.start(0);
        chooseFromMenu(p, "ExportCitations");
        QVERIFY(pressed);
        QVERIFY2(shownText.startsWith(QStringLiteral("Exporting citations: ")), qPrintable(shownText));
        // The count in the middle depends on timing, so only the two ends of the text are
        // compared.
        QVERIFY2(shownText.endsWith(QStringLiteral(" of 60000 written")), qPrintable(shownText));
        QCOMPARE(shownName, QStringLiteral("Exporting citations"));
        QCOMPARE(fileText(path), QByteArray("an earlier file"));
        // Hidden files are listed too, so that a temporary file with a leading dot would be
        // noticed.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("list.ris")});
        QVERIFY(programCursor() != CursorSetting::HourGlass);
        QCOMPARE(boxes.count(), 0);
        auto* progress = p.form()->findChild<QProgressDialog*>(QStringLiteral("ProgressCitationExport"));
        // The dialog may have been deleted or merely hidden; both count as closed.
        QVERIFY(!progress || !progress->isVisible());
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
        // The list must hold exactly one entry, so help shown twice fails as well as help not
        // shown. Both items lead to the same number.
        QCOMPARE(helpOfMenuItem(p.form(), qPrintable(item)), QList<int>{370});
    }
};

QTEST_MAIN(CitationMenuTest)
#include "test_citation_menu.moc"
