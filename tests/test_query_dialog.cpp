/*
 * Drives the query dialog through its real widgets and checks the SQL statement it composes from
 * the ticked criteria. A criterion pairs a checkbox with an input, and the two keep each other in
 * step: filling the input ticks the box, and unticking the box empties the input. OK composes a
 * statement, records whether it narrows the articles and closes the dialog; the SQL button
 * composes and displays one but leaves that record alone; Cancel composes nothing. The dialog is
 * made anew for each test, and tests that need focus or visible children show it first.
 */
#include "FakeHelpViewer.h"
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
#include <QFontInfo>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace vantry;
using vantry::testing::FakeHelpViewer;
using vantry::testing::FakeMessageBoxes;
using vantry::testing::FixtureCollection;
using vantry::testing::FixtureKeyword;
using vantry::testing::QueryDialogFixture;

// Builds on a fixture that provides dlg, child lookup by object name and showDialog(). Setup and
// teardown run around every test function, and around every data row, so ticks and the enlarged
// height do not carry over.
class TestQueryDialog : public QueryDialogFixture {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void controlsAsLaidOut();
    void authorsSortedWithFullEntries();
    void listsSizedFromTheBoxAlone_data();
    void listsSizedFromTheBoxAlone();

    void pickingAListItemTicksItsBox();
    void tickFromCodeRunsClickHandlerOnlyOnChange();
    void searchTextInCapitalsAndTicks();
    void issueNumberCoupling();
    void issueNumberMinusSignUnticks();
    void issueNumberRefusesOtherCharactersAndClamps();
    void clearCriteriaUnticksEverything();

    void sqlButtonGrowsAndLeavesQueryActive();
    void buttonsToldApartByThemselvesNotTheirCaptions();
    void okComposesSetsQueryActiveAndCloses();
    void enterInTheNumberBoxPressesOk();
    void cancelClosesWithoutComposing();
    void f1ShowsHelp();

};

void TestQueryDialog::init() { setUpDialog(); }

void TestQueryDialog::cleanup() { tearDownDialog(); }

void TestQueryDialog::controlsAsLaidOut()
{
    QCOMPARE(dlg->windowTitle(), QStringLiteral("Query Dialog"));
    QCOMPARE(dlg->width(), 366);
    // Heights are given for 96 dpi and scaled with integer division: 210 at 96 dpi, and 120 * 210
    // / 96 = 262 at 120 dpi.
    QCOMPARE(dlg->frameGeometry().height(), dpi() * 210 / 96);
    QVERIFY(dlg->font().bold());
    QCOMPARE(dlg->font().pointSize(), 8);
    // The face the whole list of look-alikes resolves to on this machine.
    QFont wholeList(QStringLiteral("MS Sans Serif"), 8, QFont::Bold);
    // The families are tried in order, so which one is used depends on the installed fonts. The
    // tests compare what QFontInfo resolves, not the requested name, and so hold on machines
    // without the first choice.
    wholeList.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                           QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                           QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")});
    wholeList.setStyleHint(QFont::SansSerif);
    QCOMPARE(QFontInfo(dlg->font()).family(), QFontInfo(wholeList).family());
    QCOMPARE(QFontInfo(child<QLineEdit>("KeywordSearch")->font()).family(), QFontInfo(wholeList).family());

    // One row per control: the object name used to find it, its designed rectangle and its
    // caption. The same shape serves the checkboxes and the buttons.
    struct Expected {
        const char* name;
        QRect geometry;
        QString caption;
    };
    const QList<Expected> checks{{"CheckArticleType", {7, 16, 97, 17}, QStringLiteral("Article Type:")},
                                 {"CheckIssueNumber", {7, 44, 97, 17}, QStringLiteral("QVR Issue #:")},
                                 {"CheckAuthorName", {7, 72, 97, 17}, QStringLiteral("Author Name:")},
                                 {"CheckKeyword", {7, 97, 114, 17}, QStringLiteral("Keyword Select:")},
                                 {"CheckKeySearch", {7, 121, 114, 17}, QStringLiteral("Keyword Search:")}};
    for (const Expected& e : checks) {
        auto* check = child<QCheckBox>(e.name);
        // As designed, widened only as far as the caption needs.
        QCOMPARE(check->pos(), e.geometry.topLeft());
        QCOMPARE(check->height(), e.geometry.height());
        // The designed width is a minimum. With a design of 97, a caption that needs 110 gives
        // 110, and one that needs 90 leaves 97.
        QCOMPARE(check->width(), std::max(e.geometry.width(), check->sizeHint().width()));
        QCOMPARE(check->text(), e.caption);
        QVERIFY(!check->isChecked());
    }
    const QList<Expected> buttons{{"OKBtn", {90, 152, 81, 27}, QStringLiteral("&OK")},
                                  {"CancelBtn", {182, 152, 81, 27}, QStringLiteral("&Cancel")},
                                  {"HelpBtn", {274, 152, 81, 27}, QStringLiteral("&SQL")}};
    for (const Expected& e : buttons) {
        QCOMPARE(child<QPushButton>(e.name)->geometry(), e.geometry);
        QCOMPARE(child<QPushButton>(e.name)->text(), e.caption);
    }
    QCOMPARE(child<QComboBox>("ArticleType")->geometry(), QRect(130, 16, 225, 20));
    QCOMPARE(child<NumberBox>("IssueNumber")->geometry(), QRect(130, 42, 73, 26));
    QCOMPARE(child<QComboBox>("AuthorName")->geometry(), QRect(130, 72, 225, 20));
    QCOMPARE(child<QComboBox>("Keyword")->geometry(), QRect(130, 96, 225, 20));
    QCOMPARE(child<QLineEdit>("KeywordSearch")->geometry(), QRect(130, 120, 225, 20));
    auto* memo = child<QPlainTextEdit>("Memo1");
    QCOMPARE(memo->geometry(), QRect(3, 192, 360, 161));
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(memo->font().family(), QStringLiteral("Courier New"));
    QCOMPARE(memo->font().pointSize(), 9);
    QCOMPARE(memo->toPlainText(), QStringLiteral("SELECT * FROM ARTICLE"));
    // Before anything is composed the statement is a single line that selects every article. A
    // composed one has at least four lines, so the two are easy to tell apart below.
    QCOMPARE(dlg->statementLines(), QStringList{QStringLiteral("SELECT * FROM ARTICLE")});

    auto* type = child<QComboBox>("ArticleType");
    QStringList types;
    for (int i = 0; i < type->count(); ++i)
        types << type->itemText(i);
    QCOMPARE(types, (QStringList{"Article", "Review", "Tip", "Clinic", "Disk", "Misc"}));
    // No item is selected at first: -1 stands for an unticked criterion.
    QCOMPARE(type->currentIndex(), -1);
    QCOMPARE(child<NumberBox>("IssueNumber")->text(), QStringLiteral("0"));

    showDialog();
    // Focus can be asked for only after the dialog is shown, so this check comes last.
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>("OKBtn"));
}

void TestQueryDialog::listsSizedFromTheBoxAlone_data()
{
    QTest::addColumn<bool>("preparedFirst");
    QTest::newRow("shown at once") << false;
    QTest::newRow("prepared after the first paint, then shown") << true;
}

// A list sized over its items would measure every author or keyword: with a
// million articles that stalls the dialog. The 100-character author shows it.
void TestQueryDialog::listsSizedFromTheBoxAlone()
{
    QFETCH(bool, preparedFirst);
    // Both orders have to give the same sizes, since preparing the lists ahead of the first show
    // must not make them measure their items.
    if (preparedFirst)
        dlg->prepareInBackground();
    showDialog();
    const QString longName = QString(99, QLatin1Char('N')) + QLatin1Char('7');
    for (const char* name : {"ArticleType", "AuthorName", "Keyword"}) {
        auto* list = child<QComboBox>(name);
        // The hint must be narrower than the 100-character name: a box sized to its contents would
        // be at least as wide as its longest item.
        QVERIFY2(list->sizeHint().width() < list->fontMetrics().horizontalAdvance(longName), name);
        auto* view = qobject_cast<QListView*>(list->view());
        // With uniform sizes the list view measures one item and uses its size for the rest, so
        // opening the list costs the same however many entries it has.
        QVERIFY2(view && view->uniformItemSizes(), name);
    }
}

void TestQueryDialog::authorsSortedWithFullEntries()
{
    auto* list = child<QComboBox>("AuthorName");
    const QString longName = QString(99, QLatin1Char('N')) + QLatin1Char('7');
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->itemText(i);
    // The order ignores case, as byte order would put "Bob" (B is 0x42) before "ann" (a is 0x61).
    // The long name also has to come through uncut.
    QCOMPARE(names, (QStringList{QStringLiteral("ann early"), QStringLiteral("Bob Middle"), longName,
                                 QStringLiteral("Zed Last")}));
    QCOMPARE(list->currentIndex(), -1);

    // The chosen author's own id is the one written into the statement.
    showDialog();
    child<QCheckBox>("CheckAuthorName")->click();
    // Ticking the box with nothing selected picks the first entry, here "ann early" with id 2.
    QCOMPARE(list->currentIndex(), 0);
    QTest::mouseClick(child<QPushButton>("HelpBtn"), Qt::LeftButton);
    QVERIFY(dlg->statementLines().contains(QStringLiteral(" (ARTICLE.\"Author 3\" = 2)")));
    list->setFocus();
    // Two steps down from index 0 reach index 2, the long name, whose author id is 4.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentText(), longName);
    QTest::mouseClick(child<QPushButton>("HelpBtn"), Qt::LeftButton);
    QVERIFY(dlg->statementLines().contains(QStringLiteral(" (ARTICLE.\"Author 1\" = 4)")));
    // The long name ends in 7 and its id is 4. A 74 in the statement would mean that the digit of
    // the name had been read as part of the id.
    QVERIFY(!dlg->statementLines().join(QLatin1Char('\n')).contains(QStringLiteral("74")));
}

void TestQueryDialog::pickingAListItemTicksItsBox()
{
    showDialog();
    auto* author = child<QComboBox>("AuthorName");
    author->setFocus();
    // From no selection, Down lands on the first entry.
    QTest::keyClick(author, Qt::Key_Down);
    QCOMPARE(author->currentIndex(), 0);
    QVERIFY(child<QCheckBox>("CheckAuthorName")->isChecked());

    auto* type = child<QComboBox>("ArticleType");
    type->setFocus();
    QTest::keyClick(type, Qt::Key_End);
    // The choice has to survive the tick it causes. Ticking by hand selects item 0, so a careless
    // coupling would turn "Misc" back into "Article".
    QCOMPARE(type->currentText(), QStringLiteral("Misc"));
    QVERIFY(child<QCheckBox>("CheckArticleType")->isChecked());

    // Unticking clears the selection; ticking again picks the first item.
    child<QCheckBox>("CheckArticleType")->click();
    QCOMPARE(type->currentIndex(), -1);
    child<QCheckBox>("CheckArticleType")->click();
    QCOMPARE(type->currentText(), QStringLiteral("Article"));
}

void TestQueryDialog::tickFromCodeRunsClickHandlerOnlyOnChange()
{
    auto* type = child<QComboBox>("ArticleType");
    auto* check = child<QCheckBox>("CheckArticleType");
    check->setChecked(true);
    QCOMPARE(type->currentText(), QStringLiteral("Article"));
    type->setCurrentIndex(2); // a user's choice
    QVERIFY(check->isChecked());
    // setChecked sends no signal when the state is the same, so the handler that selects the first
    // item does not run and "Tip" stays.
    check->setChecked(true); // no change: the selection stays
    QCOMPARE(type->currentText(), QStringLiteral("Tip"));
    check->setChecked(false);
    QCOMPARE(type->currentIndex(), -1);
}

void TestQueryDialog::searchTextInCapitalsAndTicks()
{
    showDialog();
    auto* search = child<QLineEdit>("KeywordSearch");
    auto* check = child<QCheckBox>("CheckKeySearch");
    search->setFocus();
    // The key press delivers a lower-case "a", so the "A" in the field shows the conversion to
    // capitals.
    QTest::keyClick(search, Qt::Key_A);
    QCOMPARE(search->text(), QStringLiteral("A"));
    QVERIFY(check->isChecked());
    QTest::keyClick(search, Qt::Key_Backspace);
    QCOMPARE(search->text(), QString());
    // Emptying the field does not take the tick away: an empty search is still a criterion until
    // the box itself is unticked.
    QVERIFY(check->isChecked());

    QTest::keyClicks(search, QStringLiteral("grid\"x"));
    QCOMPARE(search->text(), QStringLiteral("GRID\"X"));
    check->click();
    QCOMPARE(search->text(), QString());
    check->click(); // ticking alone leaves the text as it is
    QVERIFY(check->isChecked());
    QCOMPARE(search->text(), QString());
    // The statement depends on which button asks for it, so the button is passed along. Passing
    // the SQL button composes without a click.
    dlg->composeStatement(child<QPushButton>("HelpBtn"));
    // Empty text still gives a condition. Between the two wildcards nothing is left to match, so
    // the pattern accepts any keyword.
    QVERIFY(dlg->statementLines().contains(QStringLiteral(" (KEYWORD.\"Keyword\" LIKE \"%%\")")));
}

// The number runs from 0 to 100 and 0 stands for no criterion: the box is ticked while the value
// is above 0. The steps run 0, 1, 2, back to 0 with the tick gone, then through ticking and
// unticking by hand.
void TestQueryDialog::issueNumberCoupling()
{
    showDialog();
    auto* number = child<NumberBox>("IssueNumber");
    auto* check = child<QCheckBox>("CheckIssueNumber");
    number->setFocus();
    QTest::keyClick(number, Qt::Key_Up);
    QCOMPARE(number->text(), QStringLiteral("1"));
    QVERIFY(check->isChecked());
    QTest::keyClick(number, Qt::Key_Up);
    QCOMPARE(number->value(), 2);
    QTest::keyClick(number, Qt::Key_Down);
    QTest::keyClick(number, Qt::Key_Down);
    QCOMPARE(number->value(), 0);
    QVERIFY(!check->isChecked());
    QTest::keyClick(number, Qt::Key_Down); // the arrows stay inside the bounds
    QCOMPARE(number->text(), QStringLiteral("0"));
    check->click();
    // Ticking needs a value that counts as a criterion, so 0 becomes 1.
    QCOMPARE(number->text(), QStringLiteral("1"));
    number->setValue(7);
    check->setChecked(true); // already ticked: the value stays
    QCOMPARE(number->value(), 7);
    check->click();
    QCOMPARE(number->text(), QStringLiteral("0"));
    // Values set from code are clamped at once and the tick follows the clamped value: 500 becomes
    // 100 and ticks, -3 becomes 0 and unticks.
    number->setValue(500);
    QCOMPARE(number->text(), QStringLiteral("100"));
    QVERIFY(check->isChecked());
    number->setValue(-3);
    QCOMPARE(number->text(), QStringLiteral("0"));
    QVERIFY(!check->isChecked());
}

void TestQueryDialog::issueNumberMinusSignUnticks()
{
    showDialog();
    auto* number = child<NumberBox>("IssueNumber");
    auto* check = child<QCheckBox>("CheckIssueNumber");
    number->setValue(5);
    QVERIFY(check->isChecked());
    number->setFocus();
    QTest::keyClick(number, Qt::Key_Home);
    // Typed in front of the 5, the minus would make -5. The field falls back to 0 and the
    // criterion goes with it, instead of the sign being ignored and the 5 kept.
    QTest::keyClick(number, Qt::Key_Minus);
    QVERIFY(!check->isChecked());
    QCOMPARE(number->text(), QStringLiteral("0"));
    QCOMPARE(number->value(), 0);
}

void TestQueryDialog::issueNumberRefusesOtherCharactersAndClamps()
{
    showDialog();
    auto* number = child<NumberBox>("IssueNumber");
    auto* check = child<QCheckBox>("CheckIssueNumber");
    number->setFocus();
    QTest::keyClick(number, Qt::Key_End);
    // Letters, spaces and semicolons are dropped as they are typed, so the text stays "0".
    QTest::keyClicks(number, QStringLiteral("x A;"));
    QCOMPARE(number->text(), QStringLiteral("0"));
    QTest::keyClick(number, Qt::Key_Backspace);
    QTest::keyClicks(number, QStringLiteral("250"));
    // While typing, a number above the limit stands as typed. Clamping each key would get in the
    // way of editing, and the text is brought down to 100 once the focus leaves the field.
    QCOMPARE(number->text(), QStringLiteral("250"));
    QVERIFY(check->isChecked());
    child<QLineEdit>("KeywordSearch")->setFocus();
    // Polled because the correction may come slightly after the focus change.
    QTRY_COMPARE(number->text(), QStringLiteral("100"));
    QVERIFY(check->isChecked());

    // A text that is no whole number reads as 0 and unticks.
    number->setFocus();
    QTest::keyClick(number, Qt::Key_End);
    // The point makes the text "100.", which is not a whole number. Unlike the letters above it is
    // not dropped but resets the field.
    QTest::keyClick(number, Qt::Key_Period);
    QVERIFY(!check->isChecked());
    QCOMPARE(number->text(), QStringLiteral("0"));
}

void TestQueryDialog::clearCriteriaUnticksEverything()
{
    showDialog();
    // The five criteria are set in both possible ways: three by ticking the box, and the number
    // and search text by filling the input, which ticks for them.
    child<QCheckBox>("CheckArticleType")->setChecked(true);
    child<NumberBox>("IssueNumber")->setValue(12);
    child<QCheckBox>("CheckAuthorName")->setChecked(true);
    child<QCheckBox>("CheckKeyword")->setChecked(true);
    child<QLineEdit>("KeywordSearch")->setText(QStringLiteral("GRID"));
    for (const char* name : {"CheckArticleType", "CheckIssueNumber", "CheckAuthorName", "CheckKeyword", "CheckKeySearch"})
        QVERIFY2(child<QCheckBox>(name)->isChecked(), name);

    dlg->clearCriteria();
    for (const char* name : {"CheckArticleType", "CheckIssueNumber", "CheckAuthorName", "CheckKeyword", "CheckKeySearch"})
        QVERIFY2(!child<QCheckBox>(name)->isChecked(), name);
    QCOMPARE(child<QComboBox>("ArticleType")->currentIndex(), -1);
    QCOMPARE(child<QComboBox>("AuthorName")->currentIndex(), -1);
    QCOMPARE(child<QComboBox>("Keyword")->currentIndex(), -1);
    QCOMPARE(child<NumberBox>("IssueNumber")->text(), QStringLiteral("0"));
    QCOMPARE(child<QLineEdit>("KeywordSearch")->text(), QString());
    QCOMPARE(child<QPlainTextEdit>("Memo1")->toPlainText(), QStringLiteral("SELECT * FROM ARTICLE"));
}

void TestQueryDialog::sqlButtonGrowsAndLeavesQueryActive()
{
    // An OK with a criterion first: the statement it handed back narrows the articles.
    child<QCheckBox>("CheckArticleType")->setChecked(true);
    // exec() does not return until the dialog closes, so the click is queued first and runs inside
    // its event loop. The wait covers the moment before the dialog is on screen.
    QTimer::singleShot(0, this, [this] {
        QTRY_VERIFY(dlg->isVisible());
        QTest::mouseClick(child<QPushButton>("OKBtn"), Qt::LeftButton);
    });
    QCOMPARE(dlg->exec(), int(QDialog::Accepted));
    QVERIFY(dlg->statementNarrows());
    // Clears the ticks but not the record of the last OK, so the checks below can see whether the
    // SQL button changes it.
    dlg->clearCriteria();

    showDialog();
    QVERIFY(!child<QPlainTextEdit>("Memo1")->isVisible());
    QTest::mouseClick(child<QPushButton>("HelpBtn"), Qt::LeftButton);
    QVERIFY(dlg->isVisible());
    QVERIFY(child<QPlainTextEdit>("Memo1")->isVisible());
    QCOMPARE(dlg->frameGeometry().height(), dpi() * 385 / 96);
    // The statement composed by the SQL button has no criterion, yet the answer is still that of
    // the earlier OK. The main window's state must not change because the user looked at the SQL.
    QVERIFY(dlg->statementNarrows());
    // With nothing ticked there are four lines: select, table, an empty line and the order. Each
    // criterion would add its condition ahead of the empty one.
    const QStringList lines{QStringLiteral("SELECT * "), QStringLiteral("FROM ARTICLE"), QString(),
                            QStringLiteral("ORDER BY ARTICLE.\"Issue #\", ARTICLE.\"Page Number\"")};
    QCOMPARE(dlg->statementLines(), lines);
    QCOMPARE(child<QPlainTextEdit>("Memo1")->toPlainText().split(QLatin1Char('\n')), lines);

    // The height stays enlarged.
    dlg->hide();
    showDialog();
    QCOMPARE(dlg->frameGeometry().height(), dpi() * 385 / 96);

    // OK on the enlarged dialog: the box shows the statement handed back.
    child<QCheckBox>("CheckArticleType")->setChecked(true);
    QTimer::singleShot(0, this, [this] {
        QTRY_VERIFY(dlg->isVisible());
        QTest::mouseClick(child<QPushButton>("OKBtn"), Qt::LeftButton);
    });
    QCOMPARE(dlg->exec(), int(QDialog::Accepted));
    showDialog();
    QVERIFY(child<QPlainTextEdit>("Memo1")->isVisible());
    QCOMPARE(child<QPlainTextEdit>("Memo1")->toPlainText().split(QLatin1Char('\n')), dlg->statementLines());
    // Guards against the box and the lines agreeing on the older statement without criteria: the
    // ticked article type has to be in the text.
    QVERIFY(dlg->statementLines().join(QLatin1Char(' ')).contains(QLatin1String("Article Type")));
}

// A caption is text for the reader (a translation may change it): the SQL button
// grows the dialog whatever it reads, and OK never does, even captioned "&SQL".
void TestQueryDialog::buttonsToldApartByThemselvesNotTheirCaptions()
{
    child<QPushButton>("HelpBtn")->setText(QStringLiteral("&Statement"));
    child<QPushButton>("OKBtn")->setText(QStringLiteral("&SQL"));
    child<QCheckBox>("CheckArticleType")->setChecked(true);
    QTimer::singleShot(0, this, [this] {
        QTRY_VERIFY(dlg->isVisible());
        QTest::mouseClick(child<QPushButton>("OKBtn"), Qt::LeftButton);
    });
    QCOMPARE(dlg->exec(), int(QDialog::Accepted));
    QVERIFY(dlg->statementNarrows());
    // Shown again before looking at Memo1: a child of a closed dialog is not visible in any case,
    // so the next check would pass without proving anything.
    showDialog();
    QVERIFY(!child<QPlainTextEdit>("Memo1")->isVisible());
    QTest::mouseClick(child<QPushButton>("HelpBtn"), Qt::LeftButton);
    QCOMPARE(dlg->frameGeometry().height(), dpi() * 385 / 96);
    QVERIFY(child<QPlainTextEdit>("Memo1")->isVisible());
}

void TestQueryDialog::okComposesSetsQueryActiveAndCloses()
{
    child<QCheckBox>("CheckArticleType")->setChecked(true);
    // Ticking selected "Article"; index 2 replaces it with "Tip", the value expected in the WHERE
    // line.
    child<QComboBox>("ArticleType")->setCurrentIndex(2);
    QTimer::singleShot(0, this, [this] {
        QTRY_VERIFY(dlg->isVisible());
        QTest::mouseClick(child<QPushButton>("OKBtn"), Qt::LeftButton);
    });
    QCOMPARE(dlg->exec(), int(QDialog::Accepted));
    QVERIFY(dlg->statementNarrows());
    QCOMPARE(dlg->statementLines(),
             (QStringList{QStringLiteral("SELECT * "), QStringLiteral("FROM ARTICLE"),
                          QStringLiteral("WHERE (ARTICLE.\"Article Type\" = \"Tip\")"), QString(),
                          QStringLiteral("ORDER BY ARTICLE.\"Issue #\", ARTICLE.\"Page Number\"")}));
    QCOMPARE(dlg->frameGeometry().height(), dpi() * 210 / 96); // OK does not enlarge

    // OK with nothing ticked makes the query inactive.
    dlg->clearCriteria();
    QTimer::singleShot(0, this, [this] {
        QTRY_VERIFY(dlg->isVisible());
        QTest::mouseClick(child<QPushButton>("OKBtn"), Qt::LeftButton);
    });
    QCOMPARE(dlg->exec(), int(QDialog::Accepted));
    QVERIFY(!dlg->statementNarrows());
    // Four lines means that no WHERE line is left of the five composed before.
    QCOMPARE(dlg->statementLines().size(), 4);
}

void TestQueryDialog::enterInTheNumberBoxPressesOk()
{
    QTimer::singleShot(0, this, [this] {
        QTRY_VERIFY(dlg->isVisible());
        auto* number = child<NumberBox>("IssueNumber");
        number->setFocus();
        // The field starts as "0", so the digit is removed first and the text becomes "7", not
        // "07".
        QTest::keyClick(number, Qt::Key_End);
        QTest::keyClick(number, Qt::Key_Backspace);
        QTest::keyClicks(number, QStringLiteral("7"));
        QTest::keyClick(number, Qt::Key_Return);
    });
    QCOMPARE(dlg->exec(), int(QDialog::Accepted));
    QVERIFY(dlg->statementNarrows());
    // The 7 has to reach the statement although the field still has the focus when Return is
    // pressed.
    QVERIFY(dlg->statementLines().contains(QStringLiteral("WHERE (ARTICLE.\"Issue #\" = 7)")));
}

void TestQueryDialog::cancelClosesWithoutComposing()
{
    child<QCheckBox>("CheckArticleType")->setChecked(true);
    QTimer::singleShot(0, this, [this] {
        QTRY_VERIFY(dlg->isVisible());
        QTest::mouseClick(child<QPushButton>("CancelBtn"), Qt::LeftButton);
    });
    QCOMPARE(dlg->exec(), int(QDialog::Rejected));
    // The ticked box alone does not count: both the record and the statement are as they were
    // before the dialog opened.
    QVERIFY(!dlg->statementNarrows());
    QCOMPARE(dlg->statementLines(), QStringList{QStringLiteral("SELECT * FROM ARTICLE")});
    QVERIFY(child<QCheckBox>("CheckArticleType")->isChecked()); // the state is kept
}

void TestQueryDialog::f1ShowsHelp()
{
    FakeHelpViewer help;
    showDialog();
    // The key goes to a child control, so the request has to find its way from there to the
    // dialog's help topic.
    QTest::keyClick(child<QComboBox>("ArticleType"), Qt::Key_F1);
    QCOMPARE(help.contexts, QList<int>{330});
}

QTEST_MAIN(TestQueryDialog)
#include "test_query_dialog.moc"
