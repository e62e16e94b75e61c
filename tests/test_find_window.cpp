// The Find window and the main window's walk through its matches.
#include "FakeHelpViewer.h"
#include "MenuItemHelp.h"
#include "FakeMessageBoxes.h"
#include "RunningProgram.h"
#include "TestFiles.h"
#include "TextCollection.h"
#include "browser/MainWindow.h"
#include "collection/TextIndexBuild.h"
#include "data/Query.h"
#include "find/FindWindow.h"
#include "results/ResultListModel.h"
#include "results/ResultOrder.h"
#include "fulltext/TextIndex.h"
#include "fulltext/TextSearch.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace vantry;
using namespace vantry::testing;

namespace {

// Good builds TEXT.XDB from the articles, Missing leaves the file out, and Damaged puts a file
// there that is no index.
enum class Index { Good, Missing, Damaged };

// Runs the program on a small collection in a temporary directory of its own. Both constructors
// write the files first and call start() last, so that the program finds the collection and its
// index in place when it opens.
class Program : public RunningProgram {
public:
    explicit Program(Index index)
    {
        // The filler makes article 1 long, so its single "grid" weighs less than the four in the
        // short article 3. Ranked, the order is therefore 3, 1, the reverse of the order by id,
        // and a test can tell the two apart. Article 2 never says the word.
        const QString filler = QStringLiteral("Plain words about printing and fonts fill this page. ").repeated(20);
        // The tags and the ampersand in article 3 are part of its text. They are there to show
        // that a snippet escapes them.
        writeTextCollection(dir.path(), {{1, "Article", "Long piece", 1, {filler + "A grid appears once."}},
                                         {2, "Article", "No match", 1, {"Nothing about that here."}},
                                         {3, "Article", "Grid piece", 2, {"Grid grid grid: <b>the</b> grid & master."}}});
        if (index == Index::Good)
            writeTextIndex(dir.path(), true);
        // The file exists but cannot be read as an index, which is a different case from Missing:
        // Find is offered, and the trouble shows at the first search.
        if (index == Index::Damaged)
            write(dir.filePath("TEXT.XDB"), QByteArray(8192, 'x'));
        start(dir.path());
    }
    explicit Program(const QList<TextArticle>& articles)
    {
        writeTextCollection(dir.path(), articles);
        writeTextIndex(dir.path(), true);
        start(dir.path());
    }
    // The destructor body runs before the members are destroyed, so the program has stopped before
    // QTemporaryDir deletes the files under it.
    ~Program() { stop(); }

    QString status() const { return child<QLabel>("StatusLabel")->text(); }
    QString title() const { return child<QLineEdit>("EditTitle")->text(); }
    // Opens Find the way a user does, with the shortcut. It returns null if the main window does
    // not become active, and also if the shortcut brought up no Find window, as happens without an
    // index.
    FindWindow* openFind()
    {
        // Ctrl+F serves the main window while it is the active one.
        started.mainWindow->show();
        started.mainWindow->activateWindow();
        if (!QTest::qWaitForWindowActive(started.mainWindow))
            return nullptr;
        // The key goes to a child of the main window and reaches the shortcut from there.
        QTest::keyClick(child<QLineEdit>("EditTitle"), Qt::Key_F, Qt::ControlModifier);
        // The Find window is looked up as a child of the main window, so it has to keep that
        // parent to be found here.
        auto* window = started.mainWindow->findChild<FindWindow*>();
        if (window)
            (void)QTest::qWaitForWindowExposed(window);
        // The wait for exposure does not decide the result: the window is returned either way, and
        // the caller's own checks show whether it works.
        return window;
    }
    QTemporaryDir dir;
};

// These helpers find the widgets by object name. Renaming one in the Find window makes findChild()
// return null, and the two text helpers below would then dereference it.
QLineEdit* searchBox(FindWindow* w) { return w->findChild<QLineEdit*>("EditFind"); }
QListView* results(FindWindow* w) { return w->findChild<QListView*>("ListFindResults"); }
QString countText(FindWindow* w) { return w->findChild<QLabel*>("LabelFindCount")->text(); }
QString positionText(FindWindow* w) { return w->findChild<QLabel*>("LabelFindPosition")->text(); }

} // namespace

class FindWindowTest : public QObject {
    Q_OBJECT
private slots:
    void offeredOnlyWithATextIndex()
    {
        // Declared before the Program in each test that starts one, so it is destroyed later and
        // is still there while the program stops.
        FakeMessageBoxes boxes;
        Program without(Index::Missing);
        // isVisibleTo() asks whether the button would show if the main window did, so the answer
        // does not depend on the main window being on screen yet.
        QVERIFY(!without.child<QToolButton>("BtnFind")->isVisibleTo(without.started.mainWindow));
        QVERIFY(!without.started.mainWindow->findChild<QAction*>("Find1")->isVisible());
        QCOMPARE(without.openFind(), nullptr);

        Program with(Index::Good);
        auto* button = with.child<QToolButton>("BtnFind");
        QVERIFY(button->isVisibleTo(with.started.mainWindow));
        // Between Source and Help, clear of both.
        QVERIFY(button->geometry().left() > with.child<QToolButton>("BtnSource")->geometry().right());
        // geometry() is relative to the parent widget, so these comparisons mean something as long
        // as the three buttons share one parent.
        QVERIFY(button->geometry().right() < with.child<QToolButton>("HelpButton")->geometry().left());
        QVERIFY(!button->accessibleName().isEmpty());
        // value(2) is the third entry of the menu. Separators are actions too and count, so adding
        // one above Find changes this index.
        QAction* item = with.started.mainWindow->findChild<QMenu*>("PopupMenu1")->actions().value(2);
        QCOMPARE(item->objectName(), QString("Find1"));
        QVERIFY(item->isVisible());
        FindWindow* find = with.openFind();
        QVERIFY(find);
        FakeHelpViewer help;
        QTest::keyClick(searchBox(find), Qt::Key_F1);
        QCOMPARE(help.contexts, QList<int>{360});
        // Escape hides the window without deleting it at once: the pointer is still used on the
        // next line.
        QTest::keyClick(searchBox(find), Qt::Key_Escape);
        QVERIFY(!find->isVisible());
        // F1 on the menu item shows the same page.
        QCOMPARE(helpOfMenuItem(with.started.mainWindow, "Find1"), QList<int>{360});
    }

    // Follows one search from typing to leaving the matches. The main window's position and the
    // selection in the Find list are two ways into the same ranked result, and both must give the
    // same numbers.
    void typingListsRankedMatchesAndReturnMovesThere()
    {
        FakeMessageBoxes boxes;
        Program p(Index::Good);
        FindWindow* find = p.openFind();
        QVERIFY(find);
        QVERIFY(searchBox(find)->hasFocus());
        QTest::keyClicks(searchBox(find), "GRID");
        // Matches arrive some time after the keys, so this line polls. Once the rows are there,
        // the checks below can compare directly.
        QTRY_COMPARE(results(find)->model()->rowCount(), 2);
        QCOMPARE(countText(find), QString("2 articles"));
        // Row 0 is article 3: "Grid grid grid", then one more "grid" before the ampersand, makes
        // the 4 hits expected here. Capitals make no difference to the count.
        const QModelIndex best = results(find)->model()->index(0, 0);
        // What a screen reader says: rank, title, place, then the snippet.
        QVERIFY2(best.data().toString().startsWith("1. Grid piece; Article, issue 2, July 1995 · p. 1 · 4 hits: "),
                 qPrintable(best.data().toString()));
        // The display role holds plain text for a screen reader; the role after Qt::UserRole holds
        // the same match as HTML. In the HTML, bold tags mark the hits, while the article's own
        // tags appear as entities.
        const QString html = best.data(Qt::UserRole + 1).toString();
        QVERIFY2(html.contains("<b>Grid</b>") && html.contains("&lt;b&gt;the&lt;/b&gt;") && html.contains("&amp;"),
                 qPrintable(html));
        QVERIFY(html.contains("issue 2, July 1995"));

        // Return in the search box goes to the first match without a row being chosen. Next then
        // follows the ranking and not the ids: from article 3 it goes to article 1.
        QTest::keyClick(searchBox(find), Qt::Key_Return);
        QCOMPARE(p.status(), QString("Find Match 1/2"));
        QCOMPARE(p.title(), QString("Grid piece"));
        p.child<QToolButton>("Next")->click();
        QCOMPARE(p.status(), QString("Find Match 2/2"));
        QCOMPARE(p.title(), QString("Long piece"));

        // The second match chosen in the list with the keyboard.
        results(find)->setFocus();
        QTest::keyClick(results(find), Qt::Key_Down);
        QTest::keyClick(results(find), Qt::Key_Return);
        QCOMPARE(p.status(), QString("Find Match 2/2"));
        QCOMPARE(p.title(), QString("Long piece"));

        // Clearing drops the walk through the matches but keeps the article on screen. "Long
        // piece" was match 2 of 2 and is now article 1 of all 3.
        p.child<QToolButton>("BtnClear")->click();
        QCOMPARE(p.status(), QString("Article 1/3"));
        QCOMPARE(p.title(), QString("Long piece"));
    }

    void doubleClickMovesToThatMatch()
    {
        FakeMessageBoxes boxes;
        Program p(Index::Good);
        FindWindow* find = p.openFind();
        QTest::keyClicks(searchBox(find), "grid");
        QTRY_COMPARE(results(find)->model()->rowCount(), 2);
        QListView* list = results(find);
        // visualRect() answers in viewport coordinates, so the clicks are sent to the viewport.
        // The single click comes first because an item view accepts a double click only on the row
        // that was pressed before it.
        const QRect second = list->visualRect(list->model()->index(1, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(p.status(), QString("Find Match 2/2"));
        QCOMPARE(p.title(), QString("Long piece"));
    }

    // The list is as long as the result: End and the scroll bar reach the last match.
    void theListHoldsEveryMatch()
    {
        // More matches than a page, all alike: ranked by article id.
        QList<TextArticle> articles;
        // Twelve more than three pages, so the last match lies beyond the third page and its row
        // cannot come from the first page loaded.
        const int count = FindWindow::PageSize * 3 + 12;
        // The texts are identical, so the ranking ties and falls back to the id. Match N is then
        // article N with the title "Piece N", which lets the checks below work out what to expect
        // from the row number alone.
        for (int id = 1; id <= count; ++id)
            articles.append({id, "Article", QString("Piece %1").arg(id), 1, {"The grid and a few more words."}});
        FakeMessageBoxes boxes;
        Program p(articles);
        FindWindow* find = p.openFind();
        QVERIFY(find);
        QTest::keyClicks(searchBox(find), "grid");
        QListView* list = results(find);
        // The row count is that of the whole result, although the contents of the rows are loaded
        // in pages.
        QTRY_COMPARE(list->model()->rowCount(), count);
        QCOMPARE(countText(find), QString("%1 articles").arg(count));
        // The first row's snippet is read without waiting, since it comes with the result. The
        // last row needs the polling checks further down.
        QVERIFY(list->model()->index(0, 0).data(Qt::UserRole + 1).toString().contains("<b>grid</b>"));
        QCOMPARE(positionText(find), QString("match 1 of %1").arg(count));

        // Down in the search box hands the focus to the list, so that End goes to the list and not
        // to the text cursor.
        QTest::keyClick(searchBox(find), Qt::Key_Down);
        QVERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key_End);
        const QModelIndex last = list->model()->index(count - 1, 0);
        QCOMPARE(list->currentIndex(), last);
        // arg() replaces every %1 in the string, so one argument fills both the position and the
        // total.
        QCOMPARE(positionText(find), QString("match %1 of %1").arg(count));
        QTRY_VERIFY2(last.data().toString().startsWith(QString("%1. Piece %1; ").arg(count)), qPrintable(last.data().toString()));
        QTRY_VERIFY2(last.data(Qt::UserRole + 1).toString().contains("<b>grid</b>"),
                     qPrintable(last.data(Qt::UserRole + 1).toString()));
        // Being the current row is not enough: the list must also have scrolled as far as it goes.
        QCOMPARE(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());

        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(p.status(), QString("Find Match %1/%1").arg(count));
        QCOMPARE(p.title(), QString("Piece %1").arg(count));
        // Go To again, further up: the same list, walked where it lies.
        QTest::keyClick(list, Qt::Key_Home);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(p.status(), QString("Find Match 1/%1").arg(count));
        QCOMPARE(boxes.count(), 0);
    }

    // The result list sorts Find's matches as it sorts any other result: a ranked list has no statement.
    void theResultListSortsTheMatches()
    {
        QTemporaryDir dir;
        writeTextCollection(dir.path(), {{1, "Article", "Beta", 1, {"grid"}}, {2, "Article", "Alpha", 1, {"grid grid"}},
                                         {3, "Article", "Gamma", 1, {"grid grid grid"}}});
        Query query;
        query.setDatabaseDir(dir.path());
        // The ranking is handed over as a list of ids, so this test needs neither a text index nor
        // a running program.
        query.openQuery(ArticleQuery::ranked(QStringLiteral("grid"), {3, 2, 1}));
        const AuthorList authors;
        ResultListModel list(&query, authors);
        QCOMPARE(list.rowCount(), 3);
        list.sort(TitleColumn, Qt::AscendingOrder);
        QStringList titles;
        for (int row = 0; row < 3; ++row)
            titles.append(list.index(row, TitleColumn).data().toString());
        QCOMPARE(titles, (QStringList{"Alpha", "Beta", "Gamma"}));
        // Sorting reorders the rows, not the ranked list behind them, and listPosition() leads
        // from a row back to that list, counted from 0. Row 0 is Alpha, article 2, which is at
        // index 1 of {3, 2, 1}.
        QCOMPARE(list.listPosition(0), 1); // Alpha is the second match
    }

    // A Return right after the last letter is carried out once the matches are there.
    void returnRightAfterTypingGoesToTheBestMatch()
    {
        FakeMessageBoxes boxes;
        Program p(Index::Good);
        FindWindow* find = p.openFind();
        QVERIFY(find);
        QTest::keyClicks(searchBox(find), "grid");
        // Sent with no wait after the last letter, so Return may come before there are matches to
        // go to. The polling check below gives the search time to finish.
        QTest::keyClick(searchBox(find), Qt::Key_Return);
        QTRY_COMPARE(p.status(), QString("Find Match 1/2"));
        QCOMPARE(p.title(), QString("Grid piece"));
    }

    void hostileTextsGiveResultsOrASentence_data()
    {
        // The column "said" is the start of the count line. An empty value fits every line, so the
        // punctuation row really checks the number of matches and the absence of library words.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("matches");
        QTest::addColumn<QString>("said");
        QTest::newRow("unclosed quote") << "\"grid" << 2 << "2 articles";
        QTest::newRow("operators") << "grid AND NOT (print OR" << 0 << "Find cannot read this search";
        // Only article 3 has "grid" in its title. Article 1 has it in the text, which the field
        // leaves out.
        QTest::newRow("title field") << "title:grid" << 1 << "1 article";
        QTest::newRow("prefix and caret") << "^gri*" << 2 << "2 articles";
        QTest::newRow("punctuation only") << "-*^()\":" << 0 << "";
        // One word more than the limit, built from the constant so that the row follows when the
        // limit changes.
        QTest::newRow("too long") << QString("grid ").repeated(TextSearch::MaxWords + 1) << 0 << "This search is too long";
    }
    void hostileTextsGiveResultsOrASentence()
    {
        QFETCH(QString, text);
        QFETCH(int, matches);
        QFETCH(QString, said);
        FakeMessageBoxes boxes; // any box fails the test
        Program p(Index::Good);
        FindWindow* find = p.openFind();
        searchBox(find)->setText(text);
        // Waits for this very text to have been searched. Waiting for the number of matches would
        // not do, because 0 is also the value before a search has run.
        QTRY_COMPARE(find->searchedText(), text);
        QCOMPARE(find->matchCount(), matches);
        QVERIFY2(countText(find).startsWith(said), qPrintable(countText(find)));
        QVERIFY(!countText(find).contains("Xapian") && !countText(find).contains("Error"));
        QVERIFY(searchBox(find)->isEnabled());
    }

    // A search that fails leaves Find as it was: the next one is tried again.
    void aFailedSearchIsSaidAndTheNextTried()
    {
        FakeMessageBoxes boxes; // no box: the window says it
        Program p(Index::Good);
        FindWindow* find = p.openFind();
        // The keys are sent one by one, so shorter forms of the text may be searched on the way.
        // The check polls until the message for the full text appears.
        QTest::keyClicks(searchBox(find), "grid AND (");
        QTRY_VERIFY2(countText(find).startsWith("Find cannot read this search"), qPrintable(countText(find)));
        QVERIFY(searchBox(find)->isEnabled());
        // With no match there is nowhere to go, so the button is off while the box stays usable.
        QVERIFY(!find->findChild<QPushButton*>("BtnFindGo")->isEnabled());
        // The box now holds "grid AND (master)", which can be read. Article 3 alone has both
        // words, hence one article.
        QTest::keyClicks(searchBox(find), "master)");
        QTRY_COMPARE(countText(find), QString("1 article"));
        QCOMPARE(find->matchCount(), 1);
    }

    void damagedIndexIsSaidAndTriedAgain()
    {
        FakeMessageBoxes boxes;
        Program p(Index::Damaged);
        // The button depends on TEXT.XDB being there, not on whether it can be read.
        QVERIFY(p.child<QToolButton>("BtnFind")->isVisibleTo(p.started.mainWindow));
        FindWindow* find = p.openFind();
        QTest::keyClicks(searchBox(find), "grid");
        QTRY_VERIFY2(countText(find).contains(kRebuildTextIndex), qPrintable(countText(find)));
        QVERIFY(searchBox(find)->isEnabled());
        // The rest of the program goes on as before.
        QCOMPARE(p.status(), QString("Article 1/3"));
        p.child<QToolButton>("Next")->click();
        QCOMPARE(p.status(), QString("Article 2/3"));
        // Rebuilt meanwhile: the next search finds.
        QFile::remove(p.dir.filePath("TEXT.XDB"));
        // The index is replaced while the program and its Find window stay open, so the next
        // search has to open the new file and not hold on to the earlier failure.
        writeTextIndex(p.dir.path(), true);
        // The space changes the text and so starts a new search. It does not change the result:
        // "grid " still matches articles 3 and 1.
        QTest::keyClick(searchBox(find), Qt::Key_Space);
        QTRY_COMPARE(countText(find), QString("2 articles"));
        QCOMPARE(boxes.count(), 0);
    }
};

// The class with Q_OBJECT is in a .cpp file, so its generated moc code has to be included below
// it.
QTEST_MAIN(FindWindowTest)
#include "test_find_window.moc"
