// The main window's refresh as the navigator moves, and the keyword grid.
#include "BadCollections.h"
#include "FakeMessageBoxes.h"
#include "MainWindowProgram.h"
#include "data/AuthorDirectory.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include <sqlite3.h>

using namespace vantry;
using namespace vantry::testing;
using Program = MainWindowProgram;

namespace {

// Changes a table file directly through SQLite, outside the program. It has to run before the
// Program starts if the change is to be seen at start-up. A failed check marks the test as failed
// but returns just from this helper.
void runSql(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    // The result is kept until the handle is closed, because QCOMPARE returns at once on a
    // mismatch and would otherwise leave the database open.
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QCOMPARE(rc, SQLITE_OK);
}

} // namespace

// These tests walk through the collection with the navigator buttons and compare what the widgets
// show with the rows they were built from. Several rely on the order and contents of
// smallCollection(), such as six articles, a Disk row second and a third one without author tabs.
class MainWindowMovesTest : public QObject {
    Q_OBJECT
private slots:
    void refreshFollowsEveryMove()
    {
        FakeMessageBoxes boxes;
        Program p(smallCollection());
        p.start();
        // Changing the tab in code runs the same refresh as a click, so the name and biography
        // fields follow it.
        p.tabs()->setCurrentIndex(2); // as a click on the third tab
        QCOMPARE(p.child<QLineEdit>("EditAuthorName")->text(), QStringLiteral("Cy Cole"));
        QCOMPARE(p.child<QPlainTextEdit>("MemoBioEmail")->toPlainText(), QStringLiteral("Cy tests."));

        p.click("Next"); // a Disk row
        QCOMPARE(p.status(), QStringLiteral("Article 2/6"));
        QCOMPARE(p.child<QLabel>("LabelPageNumber")->text(), QStringLiteral("File Size (KB):"));
        QCOMPARE(p.child<QLabel>("LabelSummary")->text(), QStringLiteral("File Description:"));
        QCOMPARE(p.child<QTableView>("DBGrid1")->model()->rowCount(), 0);

        p.click("Next"); // "Author 1" 0, "Author 2" 5: no tab at all
        QCOMPARE(p.child<QLabel>("LabelPageNumber")->text(), QStringLiteral("Page Number:"));
        QCOMPARE(p.child<QLabel>("LabelSummary")->text(), QStringLiteral("Article Summary:"));
        // The first author number that is 0 ends the list, so the 5 in second place gets no tab.
        QCOMPARE(p.tabs()->count(), 0);
        QCOMPARE(p.child<QLineEdit>("EditAuthorName")->text(), QString());
        QCOMPARE(p.child<QPlainTextEdit>("MemoBioEmail")->toPlainText(), QString());
        QVERIFY(p.child<QToolButton>("Prior")->isEnabled());

        p.click("Last");
        QCOMPARE(p.status(), QStringLiteral("Article 6/6"));
        QCOMPARE(p.child<QLineEdit>("EditIssueMonthYear")->text(), QStringLiteral("September 1995"));
        // Jumping to the end turns Next off at once. Stepping there with Next does not; see
        // nextOnTheLastArticleStaysAndRefreshes.
        QVERIFY(!p.child<QToolButton>("Next")->isEnabled());
        p.click("First");
        QCOMPARE(p.status(), QStringLiteral("Article 1/6"));
        QVERIFY(!p.child<QToolButton>("First")->isEnabled());
    }

    // Every article's every author tab shows the author's name and biography from the
    // table, whether the names come from the tool's index of them or from the table.
    void everyAuthorShownAsStored_data()
    {
        QTest::addColumn<bool>("withoutNameIndex");
        QTest::newRow("as the tool wrote it") << false;
        QTest::newRow("written elsewhere, without the index of names") << true;
    }
    void everyAuthorShownAsStored()
    {
        QFETCH(bool, withoutNameIndex);
        FakeMessageBoxes boxes;
        const CollectionData data = smallCollection();
        Program p(data);
        // Done before start(), so that the names are first read without the index. DROP INDEX
        // fails on an unknown index, so this step also proves that the written table had one.
        if (withoutNameIndex)
            runSql(p.dir.filePath("AUTHOR.DB"), "DROP INDEX AUTHOR_ID_NAME");
        p.start();
        const auto* name = p.child<QLineEdit>("EditAuthorName");
        const auto* bio = p.child<QPlainTextEdit>("MemoBioEmail");
        for (int article = 0; article < data.articles.size(); ++article) {
            // Article 0 is already showing after start(), so a Next on the first round would skip
            // it.
            if (article > 0)
                p.click("Next");
            const ArticleRow& row = data.articles[article];
            const qint64 ids[] = {row.author1, row.author2, row.author3};
            // Tabs are counted up to the first number that is not positive: 1, 2, 3 gives three
            // tabs, 1, 2, 0 gives two, and 0, 5, 0 gives none.
            QCOMPARE(p.tabs()->count(), ids[0] > 0 ? (ids[1] > 0 ? (ids[2] > 0 ? 3 : 2) : 1) : 0);
            for (int tab = 0; tab < p.tabs()->count(); ++tab) {
                p.tabs()->setCurrentIndex(tab);
                // Author numbers count from 1 and serve as positions in the directory, so author 1
                // is at index 0.
                const AuthorRow& author = data.authors[ids[tab] - 1];
                QCOMPARE(name->text(), author.name);
                // The stored text is compared in its displayed form, so both sides go through the
                // same conversion from bytes.
                QCOMPARE(bio->toPlainText(), biographyShownText(author.bio.toUtf8()));
            }
        }
        QVERIFY(boxes.shown().isEmpty());
    }

    // The keyword grid's model keeps the rules of a Qt model through every move and query.
    void keywordGridModelHoldsItsContract()
    {
        FakeMessageBoxes boxes;
        Program p(smallCollection());
        p.start();
        QAbstractItemModel* model = p.child<QTableView>("DBGrid1")->model();
        // The tester listens to the model's signals from here on and reports a broken rule as a
        // test failure when it happens. One model object serves the grid throughout, so the
        // pointer stays good across queries.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<int> rows;
        for (int i = 0; i < 6; ++i) {
            // The count is taken before each move, so the six values belong to articles 1 to 6.
            // The sixth Next finds no further article and stays on the last.
            rows.append(model->rowCount());
            p.click("Next");
        }
        QCOMPARE(rows, (QList<int>{3, 0, 0, 1, 0, 1}));
        p.click("First");
        QCOMPARE(model->rowCount(), 3);
        answerQueryDialog(p.dialog(), [](QueryDialog* d) {
            QTest::keyClicks(d->findChild<QLineEdit*>("KeywordSearch"), "nothing like it");
            pressOk(d);
        });
        p.click("BtnQuery");
        QCOMPARE(model->rowCount(), 0);
        p.click("BtnClear");
        QCOMPARE(model->rowCount(), 3);
    }

    void nextOnTheLastArticleStaysAndRefreshes()
    {
        FakeMessageBoxes boxes;
        Program p(smallCollection());
        p.start();
        for (int i = 0; i < 5; ++i)
            p.click("Next");
        QCOMPARE(p.status(), QStringLiteral("Article 6/6"));
        // Stepping onto the last article leaves Next enabled: the end is noticed when a further
        // step fails, which is the click below.
        QVERIFY(p.child<QToolButton>("Next")->isEnabled());
        // The status reads the same before and after the click, so a spoiled field is what proves
        // the refresh.
        p.child<QLineEdit>("EditAuthorName")->setText("scribbled");
        p.click("Next");
        QCOMPARE(p.status(), QStringLiteral("Article 6/6"));
        QCOMPARE(p.child<QLineEdit>("EditAuthorName")->text(), QStringLiteral("Ann Archer")); // refreshed again
        QVERIFY(!p.child<QToolButton>("Next")->isEnabled());
        QVERIFY(!p.child<QToolButton>("Last")->isEnabled());
    }

    void authorBeyondTheDirectoryIsReported()
    {
        FakeMessageBoxes boxes;
        CollectionData data = smallCollection();
        // Author 2 is in the directory and 77 is not, so the refresh gets through one tab before
        // it fails on the second.
        data.articles[1].author1 = 2;
        data.articles[1].author2 = 77;
        data.articles[1].type = "Disk";
        Program p(data);
        p.start();
        // An author number is looked up when its article is shown, so the bad one in article 2
        // does no harm at start-up.
        QCOMPARE(boxes.count(), 0);
        boxes.expect(BoxKind::Stop);
        p.click("Next");
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, BoxKind::Stop);
        QVERIFY(boxes.last().text.contains("77"));
        // What was written before the failure stays.
        QCOMPARE(p.status(), QStringLiteral("Article 2/6"));
        QCOMPARE(p.child<QLabel>("LabelPageNumber")->text(), QStringLiteral("File Size (KB):"));
        QCOMPARE(p.tabCaptions(), QStringList{"Bo Brand"});
        p.click("Next"); // the program goes on
        QCOMPARE(p.status(), QStringLiteral("Article 3/6"));
    }

    void rowWithoutAFieldShowsTheOthers()
    {
        FakeMessageBoxes boxes;
        Program p(smallCollection());
        // Replaces the collection's articles with two rows in a table that has no summary column.
        // The IDs 7 and 8 differ from the positions 1 and 2, so the label checked below must come
        // from the stored ID.
        writeRawTable(p.dir.filePath("ARTICLE.DB"),
                      "CREATE TABLE ARTICLE (\"Article ID\" INTEGER, \"Article Type\" TEXT, \"Directory\" TEXT, "
                      "\"Title\" TEXT, \"Author 1\" INTEGER, \"Author 2\" INTEGER, \"Author 3\" INTEGER, "
                      "\"Issue #\" INTEGER, \"Page Number\" INTEGER)",
                      {{7, "Article", "GRIDS", "First", 1, 0, 0, 1, 1}, {8, "Tip", "", "Second", 2, 0, 0, 1, 2}});
        p.start();
        p.click("Next");
        QCOMPARE(p.child<QLineEdit>("EditTitle")->text(), QStringLiteral("Second"));
        QCOMPARE(p.child<QLabel>("ArticleIDtext")->text(), QStringLiteral("8"));
        QCOMPARE(p.child<QLabel>("ArticleDirtext")->text(), QString());
        QCOMPARE(p.child<QPlainTextEdit>("EditSummary")->toPlainText(), QString());
    }

};

QTEST_MAIN(MainWindowMovesTest)
#include "test_main_window_moves.moc"
