// The query dialog's keyword list: read on first use, once per keyword, and what a bad table does.
#include "FakeMessageBoxes.h"
#include "FixtureCollection.h"
#include "QueryDialogFixture.h"
#include "data/AuthorDirectory.h"
#include "widgets/HelpViewer.h"
#include "query/NumberBox.h"
#include "query/QueryDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace vantry;
using namespace vantry::testing;

// Shows the query dialog over keyword tables that the tests write, spoil or remove, then checks
// the items, their order and the message boxes that follow. init and cleanup set the dialog up and
// take it down around each test. A test that needs its own table must put it in place before
// showDialog, because showing is what fills an empty list. Hiding the dialog, rewriting the table
// and showing it again gives a second read within one test.
class TestQueryDialogKeywords : public QueryDialogFixture {
    Q_OBJECT
private slots:
    void init() { setUpDialog(); }
    void cleanup() { tearDownDialog(); }

    void keywordTickOnFirstUseSelectsFirstKeyword();
    void keywordsOnceEachFirstFormMet();
    void emptyKeywordTableIsReadAgain();
    void unreadableKeywordTableIsReportedAndTriedAgain();
    void partlyReadKeywordTableKeepsWhatWasRead();
    void largeKeywordList();
};

void TestQueryDialogKeywords::keywordTickOnFirstUseSelectsFirstKeyword()
{
    showDialog();
    auto* keyword = child<QComboBox>("Keyword");
    QCOMPARE(keyword->count(), 3);
    // Filling the list selects nothing: the index stays -1 until the tick below moves it to item
    // 0.
    QCOMPARE(keyword->currentIndex(), -1);
    child<QCheckBox>("CheckKeyword")->click();
    QVERIFY(child<QCheckBox>("CheckKeyword")->isChecked());
    // The order ignores case; a comparison by character code would put the capitals first and
    // "alpha" last.
    QCOMPARE(keyword->currentText(), QStringLiteral("alpha"));
    QCOMPARE(keyword->itemText(1), QStringLiteral("Beta"));
    QCOMPARE(keyword->itemText(2), QStringLiteral("Zeta"));
    QCOMPARE(boxes->count(), 0);
}

void TestQueryDialogKeywords::keywordsOnceEachFirstFormMet()
{
    // Six rows become three items: "grid" and "GRID" fold into the first row's "Grid", and "äPFEL"
    // into "Äpfel", so folding must also cover letters outside ASCII.
    fixture->writeKeywords({{1, QStringLiteral("Grid")}, {2, QStringLiteral("grid")}, {3, QStringLiteral("GRID")},
                            {3, QStringLiteral("Äpfel")}, {4, QStringLiteral("äPFEL")}, {4, QStringLiteral("Zeta")}});
    showDialog();
    auto* keyword = child<QComboBox>("Keyword");
    QStringList shown;
    for (int i = 0; i < keyword->count(); ++i)
        shown << keyword->itemText(i);
    // Ä sorts after Z here; an order that puts it beside A would fail.
    QCOMPARE(shown, (QStringList{"Grid", "Zeta", "Äpfel"}));
}

void TestQueryDialogKeywords::emptyKeywordTableIsReadAgain()
{
    fixture->writeKeywords({});
    showDialog();
    auto* keyword = child<QComboBox>("Keyword");
    QCOMPARE(keyword->count(), 0);
    auto* check = child<QCheckBox>("CheckKeyword");
    // With no item to select, the click must leave the box unticked.
    check->click();
    QVERIFY(!check->isChecked());

    dlg->hide();
    fixture->writeKeywords({{1, QStringLiteral("Grid")}});
    showDialog();
    QCOMPARE(keyword->count(), 1);

    // A list that holds items is not read again.
    dlg->hide();
    fixture->writeKeywords({{1, QStringLiteral("Other")}, {1, QStringLiteral("More")}});
    showDialog();
    QCOMPARE(keyword->count(), 1);
    QCOMPARE(boxes->count(), 0);
}

void TestQueryDialogKeywords::unreadableKeywordTableIsReportedAndTriedAgain()
{
    QVERIFY(QFile::remove(fixture->filePath(QStringLiteral("KEYWORD.DB"))));
    {
        // The inner block closes the file at its brace, so all 4096 bytes are written out before
        // the dialog reads the table.
        QFile garbage(fixture->filePath(QStringLiteral("KEYWORD.DB")));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(4096, 'x'));
    }
    boxes->expect(BoxKind::Stop, QStringLiteral("Table KEYWORD"));
    showDialog();
    QVERIFY(dlg->isVisible());
    QCOMPARE(boxes->count(), 1);
    QCOMPARE(boxes->last().kind, BoxKind::Stop);
    QCOMPARE(boxes->last().caption, QStringLiteral("Vantry"));
    QVERIFY(boxes->last().text.endsWith(QLatin1Char('.')));
    QCOMPARE(child<QComboBox>("Keyword")->count(), 0);

    dlg->hide();
    QVERIFY(QFile::remove(fixture->filePath(QStringLiteral("KEYWORD.DB"))));
    boxes->expect(BoxKind::Stop, QStringLiteral("Table KEYWORD"));
    showDialog();
    QCOMPARE(boxes->count(), 2); // a missing table is reported too

    dlg->hide();
    fixture->writeKeywords({{1, QStringLiteral("Grid")}});
    showDialog();
    // The count runs over the whole test, so staying at 2 means the good table was read without
    // another box.
    QCOMPARE(boxes->count(), 2);
    QCOMPARE(child<QComboBox>("Keyword")->count(), 1);
}

void TestQueryDialogKeywords::partlyReadKeywordTableKeepsWhatWasRead()
{
    // A table without the KEYWORD field fails on its first row: the list stays
    // empty, the failure is reported and the dialog shows.
    QVERIFY(QFile::remove(fixture->filePath(QStringLiteral("KEYWORD.DB"))));
    fixture->writeArticles({});
    // QFile::copy does not overwrite, so the old KEYWORD.DB has to be removed first.
    QVERIFY(QFile::copy(fixture->filePath(QStringLiteral("ARTICLE.DB")), fixture->filePath(QStringLiteral("KEYWORD.DB"))));
    boxes->expect(BoxKind::Stop);
    showDialog();
    QCOMPARE(boxes->count(), 1);
    QCOMPARE(child<QComboBox>("Keyword")->count(), 0);
}

void TestQueryDialogKeywords::largeKeywordList()
{
    // Rows 0 and 100000 give "keyword 000000" and "KEYWORD 000000", so 200000 rows leave 100000
    // items. Padding to six digits makes text order match number order, which puts "keyword
    // 099999" last.
    fixture->writeManyKeywords(200000, [](int row) {
        // Every keyword twice, the second time in capitals.
        const QString text = QStringLiteral("keyword %1").arg(row % 100000, 6, 10, QLatin1Char('0'));
        return row < 100000 ? text : text.toUpper();
    });
    showDialog();
    auto* keyword = child<QComboBox>("Keyword");
    QCOMPARE(keyword->count(), 100000);
    QCOMPARE(keyword->itemText(0), QStringLiteral("keyword 000000"));
    QCOMPARE(keyword->itemText(99999), QStringLiteral("keyword 099999"));
    keyword->showPopup();
    QTRY_VERIFY(keyword->view()->isVisible());
    // A few rows at a time, not a window over every item.
    QVERIFY(keyword->view()->window()->height() < 30 * keyword->maxVisibleItems());
    keyword->hidePopup();
}

QTEST_MAIN(TestQueryDialogKeywords)
#include "test_query_dialog_keywords.moc"
