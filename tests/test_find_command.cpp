// Find's command against the main window's narrow interface: a match of the
// list it shows already moves that list; any other list is opened anew.
#include "FakeMessageBoxes.h"
#include "MainWindowProgram.h"
#include "browser/ArticleListHost.h"
#include "browser/FindCommand.h"
#include "core/ArticleQuery.h"
#include "data/Query.h"

#include <QMenu>
#include <QTest>
#include <QTemporaryDir>
#include <QWidget>

using namespace vantry;
using namespace vantry::testing;

namespace {

// Stands in for the main window: counts what Find asks of it.
class CountingHost final : public ArticleListHost {
public:
    explicit CountingHost(const QString& dir) { list.setDatabaseDir(dir); }

    Query& currentList() override { return list; }
    ListKind currentListKind() const override { return kind; }
    int currentRow() const override { return list.currentIndex(); }
    void moveTo(int row) override
    {
        ++moves;
        list.moveToRow(row);
    }
    void showList(ListKind listKind, const std::function<void(Query&)>& open, int row) override
    {
        ++opens;
        kind = listKind;
        try {
            open(list);
            list.moveToRow(row);
        } catch (const std::exception&) {
            list.close();
        }
    }
    void placeBeside(QWidget*) override {}

    Query list;
    ListKind kind = ListKind::WholeList;
    int opens = 0;
    int moves = 0;
};

RankedIds rankedIds(std::vector<qint32> ids) { return std::make_shared<const std::vector<qint32>>(std::move(ids)); }

} // namespace

class FindCommandTest : public QObject {
    Q_OBJECT
private slots:
    void choosingMovesOrOpens()
    {
        FakeMessageBoxes boxes;
        QTemporaryDir dir;
        writeCollection(dir.path(), smallCollection());
        CountingHost host(dir.path());
        QWidget window;
        auto* toolBar = new QWidget(&window);
        auto* menu = new QMenu(&window);
        FindCommand find(host, &window, toolBar, toolBar, menu, {dir.path(), Settings{}, false});

        const RankedIds grid = rankedIds({6, 4, 1});
        find.showMatch("grid", grid, 0);
        QCOMPARE(host.opens, 1);
        QCOMPARE(host.kind, ListKind::FindMatches);
        QCOMPARE(host.list.fieldInt("Article ID"), 6);

        // Another match of the same answer: the list only moves.
        find.showMatch("grid", grid, 2);
        QCOMPARE(host.opens, 1);
        QCOMPARE(host.moves, 1);
        QCOMPARE(host.list.fieldInt("Article ID"), 1);

        // A new answer, even with the same articles, is opened.
        find.showMatch("grid", rankedIds({6, 4, 1}), 1);
        QCOMPARE(host.opens, 2);
        QCOMPARE(host.list.fieldInt("Article ID"), 4);

        // Once a query has replaced the matches, the same answer is opened again.
        host.showList(ListKind::QueryMatches, [](Query& list) { list.openQuery(ArticleQuery::wholeList()); }, 0);
        const int opens = host.opens;
        const RankedIds again = rankedIds({5, 3});
        find.showMatch("tip", again, 0);
        host.kind = ListKind::QueryMatches;
        find.showMatch("tip", again, 1);
        QCOMPARE(host.opens, opens + 2);
        QCOMPARE(host.list.fieldInt("Article ID"), 3);

        // A list that failed to open is no list to move in.
        host.list.setDatabaseDir(dir.filePath("gone"));
        const RankedIds failing = rankedIds({2});
        find.showMatch("disk", failing, 0);
        QVERIFY(!host.list.isOpen());
        host.list.setDatabaseDir(dir.path());
        find.showMatch("disk", failing, 0);
        QCOMPARE(host.opens, opens + 4);
        QVERIFY(host.list.isOpen());
        QCOMPARE(host.list.fieldInt("Article ID"), 2);
    }
};

QTEST_MAIN(FindCommandTest)
#include "test_find_command.moc"
