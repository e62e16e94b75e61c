// Copy citation and Export… of the main window's menu.
#include "FakeDialogs.h"
#include "FakeHelpViewer.h"
#include "MenuItemHelp.h"
#include "FakeMessageBoxes.h"
#include "FakeProgressDialogs.h"
#include "MainWindowProgram.h"
#include "widgets/ProgramCursor.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScopeGuard>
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
    // Queued before the click, because the choice has to be made while the click is still being
    // handled: chosen is checked as soon as p.click() returns. If the menu does not become
    // visible, QTRY_VERIFY leaves the lambda early and chosen stays false.
    QTimer::singleShot(0, menu, [&] {
        QTRY_VERIFY(menu->isVisible());
        // Return triggers the active item, so the wanted one is made active first.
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

// Articles enough for several progress reports, one every 512 records.
CollectionData manyArticles()
{
    CollectionData d = smallCollection();
    // A copy, not a reference, because the list it comes from is cleared on the next line.
    const ArticleRow model = d.articles.first();
    d.articles.clear();
    // With a report every 512 records, 2000 articles give five: 0, 512, 1024, 1536 and 2000. A
    // Cancel at the third therefore leaves work undone.
    for (int id = 1; id <= 2000; ++id) {
        ArticleRow r = model;
        r.id = id;
        r.title = QStringLiteral("Title %1").arg(id);
        // Starts a new issue at each multiple of 100: id 99 is in issue 1, id 100 in issue 2 and
        // id 2000 in issue 21.
        r.issue = 1 + id / 100;
        d.articles.append(r);
    }
    d.keywords.clear();
    return d;
}

} // namespace

// Drives the two citation commands as a user would, through the menu or the shortcut, and looks at
// what comes out: the clipboard, the exported file, the status line, and the boxes and progress
// that the fakes recorded. The Fake objects are declared ahead of Program in each test, so they
// exist before the program does and outlive it. Answers to dialogs, and a Cancel, are queued
// before chooseFromMenu(), since the command has run by the time that call returns.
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
        // The first author's name is turned round, and with no page the reference ends after the
        // month; an article with a page goes on as in "(April): 2."
        QCOMPARE(data->text(), QStringLiteral("Brand, Bo. 1995. “Title 2.” The Kalmora, no. 1 (April)."));
        // One copy offers the citation in several formats at once, and the program that pastes
        // picks one by its MIME type. The RIS record and the BibTeX entry carry the same key.
        const QByteArray ris = data->data(QStringLiteral("application/x-research-info-systems"));
        QVERIFY2(ris.startsWith("TY  - MGZN\nAU  - Brand, Bo\nTI  - Title 2\n"), ris.constData());
        QVERIFY2(ris.contains("ID  - kalmora1995-002\nER  - \n"), ris.constData());
        const QByteArray bibtex = data->data(QStringLiteral("text/x-bibtex"));
        QVERIFY2(bibtex.startsWith("@article{kalmora1995-002,\n  author = {Bo Brand},\n"), bibtex.constData());
        // The same bytes are offered under both BibTeX type names, so a program that knows just
        // one of them still finds the entry.
        QCOMPARE(data->data(QStringLiteral("application/x-bibtex")), bibtex);
        const QByteArray csl = data->data(QStringLiteral("application/vnd.citationstyles.csl+json"));
        QVERIFY2(csl.startsWith("[\n{") && csl.contains("\"family\":\"Brand\""), csl.constData());
        QCOMPARE(boxes.count(), 0);
        // Said where the user looks: the status line, until the next move.
        QCOMPARE(p.child<QLabel>("StatusLabel")->text(), QStringLiteral("Citation copied"));
        // The move from the second article to the third puts the position back in the status line.
        p.click("Next");
        QCOMPARE(p.child<QLabel>("StatusLabel")->text(), QStringLiteral("Article 3/6"));
    }

    void copyCitationByItsShortcut()
    {
        FakeMessageBoxes boxes;
        Program p(smallCollection());
        p.start();
        // The clipboard outlives a single test, so text left there earlier must not pass for this
        // copy.
        QGuiApplication::clipboard()->clear();
        p.form()->show();
        (void)QTest::qWaitForWindowExposed(p.form());
        // A window's shortcuts work only while it is active, so the key press has to wait for
        // that.
        p.form()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.form()));
        // Sent to a text field, which has its own Ctrl+C for copying; with Shift added, the key
        // must still reach the citation command.
        QTest::keyClick(p.child<QLineEdit>("EditTitle"), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        // No move was made, so this is the first article. Of its three authors only the first is
        // turned round.
        QTRY_VERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Archer, Ann, Bo Brand, and Cy Cole. 1995.")));
        QCOMPARE(boxes.count(), 0);
    }

    void exportWritesTheWholeList_data()
    {
        // The file has to begin with start, and recordStart has to occur once for each record, so
        // that counting it counts the records.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("recordStart");
        QTest::newRow("BibTeX") << QStringLiteral("BibTeX (*.bib)") << QByteArray("@article{kalmora1995-001,\n  author = {Ann Archer and Bo Brand and Cy Cole},")
                                << QByteArray("@article{");
        QTest::newRow("RIS") << QStringLiteral("RIS (*.ris)") << QByteArray("TY  - MGZN\nAU  - Archer, Ann\nAU  - Brand, Bo\nAU  - Cole, Cy\n")
                             << QByteArray("TY  - MGZN");
        QTest::newRow("CSL JSON") << QStringLiteral("CSL JSON (*.json)")
                                  << QByteArray("[\n{\"abstract\":\"Summary 1\",\"author\":[{\"family\":\"Archer\",\"given\":\"Ann\"}")
                                  << QByteArray("\"type\":\"article-magazine\"");
        // A CSV file opens with its header line, which is no record. The records are counted by a
        // column value that is the same in every row and does not occur in the header.
        QTest::newRow("CSV") << QStringLiteral("CSV (*.csv)") << QByteArray("Key,Type,Authors,Title,")
                             << QByteArray(",The Kalmora,");
        QTest::newRow("text") << QStringLiteral("Text, Chicago author-date (*.txt)")
                              << QByteArray("Archer, Ann, Bo Brand, and Cy Cole. 1995. \xe2\x80\x9cTitle 1.\xe2\x80\x9d The Kalmora, no. 1 (April): 2.\n")
                              << QByteArray("The Kalmora, no. ");
    }

    void exportWritesTheWholeList()
    {
        QFETCH(QString, filter);
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, recordStart);
        FakeMessageBoxes boxes;
        FakeDialogs dialogs;
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("list.out")); // an ending of no format: the filter's
        Program p(smallCollection());
        p.start();

        dialogs.queueSaveFile(QString(), filter); // Cancel writes nothing
        chooseFromMenu(p, "ExportCitations");
        QVERIFY(!QFile::exists(path));

        // Created only after the cancelled export, because the check above needs the path to be
        // free.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an earlier file the user agreed to replace, longer than nothing");
        // Closed so that the old text is on the disk before the export replaces it.
        old.close();
        dialogs.queueSaveFile(path, filter);
        boxes.expect(BoxKind::Information, QStringLiteral("6 citations written to %1.").arg(path));
        chooseFromMenu(p, "ExportCitations");
        // Nothing pending means that the expected box did appear; the count at the end shows that
        // it was the only one.
        QCOMPARE(boxes.pending(), 0);
        const QByteArray text = fileText(path);
        QVERIFY2(text.startsWith(start), text.constData());
        QCOMPARE(text.count(recordStart), 6);
        QVERIFY(!text.contains("earlier"));
        QVERIFY(programCursor() != CursorSetting::HourGlass); // not left waiting
        // One request for the cancelled export and one for the accepted one.
        QCOMPARE(dialogs.saveFileRequests().size(), 2);
        QVERIFY(dialogs.saveFileRequests().first().contains(QStringLiteral("BibTeX (*.bib)")));
        QVERIFY(dialogs.saveFileRequests().first().contains(QStringLiteral("CSL JSON (*.json)")));
        QCOMPARE(boxes.count(), 1);
    }

    // The error box is the last word: no progress is about while it is up, which
    // would come up over it once its wait ran out.
    void exportIntoAnUnwritablePlaceSaysSo()
    {
        FakeDialogs dialogs;
        FakeProgressDialogs progress;
        progress.setMillisecondsPerReport(1000); // long work: any progress would show
        Program p(smallCollection());
        p.start();
        struct Boxes final : MessageBoxes {
            const FakeProgressDialogs* progress = nullptr;
            QList<BoxRequest> shown;
            int progressOpen = 0;
            BoxAnswer show(const BoxRequest& request) override
            {
                shown.append(request);
                // Counts the pieces of work that have not ended while the box is being shown.
                for (const FakeProgressDialogs::Record& work : progress->records())
                    progressOpen += work.ended ? 0 : 1;
                return BoxAnswer::Ok;
            }
        } boxes;
        boxes.progress = &progress;
        MessageBoxes::install(&boxes);
        // Declared after boxes, so it runs before boxes is destroyed and no pointer to a dead
        // object stays installed. It also runs when a failed check leaves the test early.
        const auto uninstall = qScopeGuard([] { MessageBoxes::install(nullptr); });
        // A directory that does not exist stops root as well, whom file permissions would not.
        dialogs.queueSaveFile(QStringLiteral("/nonexistent-directory/list.ris"), QStringLiteral("RIS (*.ris)"));
        chooseFromMenu(p, "ExportCitations");
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().kind, BoxKind::Error);
        QVERIFY2(boxes.shown.first().text.startsWith(QStringLiteral("Cannot write /nonexistent-directory/list.ris: ")),
                 qPrintable(boxes.shown.first().text));
        QCOMPARE(boxes.progressOpen, 0);
        // Nothing was written, so nothing was shown as being written.
        QCOMPARE(progress.count(), 0);
        QVERIFY(programCursor() != CursorSetting::HourGlass); // not left waiting
    }

    // An export that takes a while shows its progress over the window; a quick one
    // shows none. Cancel on it stops the export, and the earlier file is as it
    // was, with nothing written beside it.
    void cancelOnTheProgressLeavesTheEarlierFile_data()
    {
        // The time taken per report decides whether the progress becomes visible. The reports, the
        // Cancel and the untouched file have to be the same in both rows.
        QTest::addColumn<qint64>("msPerReport"); // 512 records a report
        QTest::addColumn<bool>("shown");
        QTest::newRow("a while: shown") << qint64(200) << true;
        QTest::newRow("quick: not shown") << qint64(0) << false;
    }
    void cancelOnTheProgressLeavesTheEarlierFile()
    {
        QFETCH(qint64, msPerReport);
        QFETCH(bool, shown);
        FakeMessageBoxes boxes;
        FakeDialogs dialogs;
        FakeProgressDialogs progress;
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("list.ris"));
        {
            // The block closes the file, so its text is on the disk before the export starts.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an earlier file");
        }
        Program p(manyArticles());
        p.start();
        dialogs.queueSaveFile(path, QStringLiteral("RIS (*.ris)"));
        progress.setMillisecondsPerReport(msPerReport);
        // Cancel comes with the third report, at 1024 records; the one for 1536 must not follow.
        progress.queueCancelAt(3);
        chooseFromMenu(p, "ExportCitations");
        // A record is kept for quick work too, with shown false, so the checks below hold for both
        // rows.
        QCOMPARE(progress.count(), 1);
        // Describes the first export only. The second one adds a record of its own, so the checks
        // after it ask progress.last() again.
        const FakeProgressDialogs::Record& work = progress.last();
        QCOMPARE(work.request.objectName, QStringLiteral("ProgressCitationExport"));
        QCOMPARE(work.request.accessibleName, QStringLiteral("Exporting citations"));
        QCOMPARE(work.request.caption, QStringLiteral("Export"));
        QCOMPARE(work.shown, shown);
        // Not a record more once Cancel was pressed.
        using Report = QPair<qint64, qint64>;
        // The outer parentheses keep the commas within the braces from being read as further
        // arguments of the macro.
        QCOMPARE(work.reports, (QList<Report>{{0, 2000}, {512, 2000}, {1024, 2000}}));
        QCOMPARE(work.texts.first(), QStringLiteral("Exporting citations: 0 of 2000 written"));
        QCOMPARE(work.texts.last(), QStringLiteral("Exporting citations: 1024 of 2000 written"));
        QVERIFY(work.ended);
        QCOMPARE(fileText(path), QByteArray("an earlier file"));
        // Hidden is included so that a temporary file whose name begins with a dot would be
        // noticed.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("list.ris")});
        QVERIFY(programCursor() != CursorSetting::HourGlass);
        QCOMPARE(boxes.count(), 0);

        // Not stopped, the same export replaces the file whole.
        dialogs.queueSaveFile(path, QStringLiteral("RIS (*.ris)"));
        boxes.expect(BoxKind::Information, QStringLiteral("2000 citations written to "));
        chooseFromMenu(p, "ExportCitations");
        QCOMPARE(progress.count(), 2);
        // The Cancel was used up by the first export, so this one gives all five reports: 0, 512,
        // 1024, 1536 and 2000.
        QCOMPARE(progress.last().reports.size(), 5);
        QCOMPARE(progress.last().shown, shown);
        QCOMPARE(fileText(path).count("TY  - MGZN"), 2000);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("list.ris")});
    }

    void f1OnACitationItemShowsItsHelpPage_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("Copy citation") << QStringLiteral("CopyCitation");
        QTest::newRow("Export") << QStringLiteral("ExportCitations");
        QTest::newRow("Export current") << QStringLiteral("ExportCurrentCitation");
    }

    void f1OnACitationItemShowsItsHelpPage()
    {
        QFETCH(QString, item);
        FakeDialogs dialogs; // an export started by mistake would fail on its unexpected dialog
        Program p(smallCollection());
        p.start();
        // The whole list is compared: each of the three items must give exactly one entry, and the
        // same one.
        QCOMPARE(helpOfMenuItem(p.form(), qPrintable(item)), QList<int>{370});
    }
};

QTEST_MAIN(CitationMenuTest)
#include "test_citation_menu.moc"
