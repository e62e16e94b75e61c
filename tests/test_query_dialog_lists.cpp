#include "FakeMessageBoxes.h"
#include "FixtureCollection.h"
#include "data/AuthorDirectory.h"
#include "query/AuthorListModel.h"
#include "query/KeywordList.h"
#include "query/QueryDialog.h"

#include <QComboBox>
#include <QFile>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace vantry;
using vantry::testing::FakeMessageBoxes;
using vantry::testing::FixtureCollection;

namespace {

QStringList itemTexts(QComboBox* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// An item with no id would come out as 0 here, because toLongLong gives 0 for an invalid QVariant.
QList<qint64> itemIds(QComboBox* list)
{
    QList<qint64> ids;
    for (int i = 0; i < list->count(); ++i)
        ids << list->itemData(i, Qt::UserRole).toLongLong();
    return ids;
}

} // namespace

// The lists the dialog shows are the same whether they were made ahead on worker
// threads (as start-up does once the main window is drawn) or when the dialog shows.
class TestQueryDialogLists : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each data row too, so "made ahead" cannot profit from what "when
    // shown" left behind.
    void init()
    {
        boxes = std::make_unique<FakeMessageBoxes>();
        fixture = std::make_unique<FixtureCollection>();
    }
    void cleanup()
    {
        fixture.reset();
        boxes.reset();
    }

    void sameListsMadeAheadOrOnShowing_data()
    {
        QTest::addColumn<bool>("ahead");
        QTest::newRow("when shown") << false;
        QTest::newRow("made ahead") << true;
    }

    void sameListsMadeAheadOrOnShowing()
    {
        QFETCH(bool, ahead);
        // Repeats in the same and in other case: the first form met stays, after other forms too.
        fixture->writeKeywords({{1, QStringLiteral("Zeta")}, {1, QStringLiteral("alpha")}, {2, QStringLiteral("ALPHA")},
                                {2, QStringLiteral("alpha")}, {3, QStringLiteral("Äpfel")}, {3, QStringLiteral("äPFEL")},
                                {4, QStringLiteral("Beta")}, {4, QStringLiteral("zeta")}, {5, QStringLiteral("Beta")}});
        // The ids run against the sorted order, so the later check for 2, 3, 4, 1 proves that each
        // id moves with its name.
        const AuthorList authors{makeAuthorEntry(QStringLiteral("Zed Last"), 1), makeAuthorEntry(QStringLiteral("ann early"), 2),
                                 makeAuthorEntry(QStringLiteral("Bob Middle"), 3), makeAuthorEntry(QStringLiteral("bob middle"), 4)};
        QueryDialog dialog(authors, fixture->path());
        auto* names = dialog.findChild<QComboBox*>(QStringLiteral("AuthorName"));
        // Made, the dialog holds every author but has not ordered them yet.
        QCOMPARE(names->count(), 4);
        QCOMPARE(names->currentIndex(), -1);
        QVERIFY(!qobject_cast<AuthorListModel*>(names->model())->orderAsked());
        if (ahead)
            dialog.prepareInBackground();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* keywords = dialog.findChild<QComboBox*>(QStringLiteral("Keyword"));
        // Nine rows shrink to four: "Zeta" was met before "zeta" and "alpha" before "ALPHA". Case
        // is ignored in the ordering, and "Äpfel" stands after "Zeta" rather than among the A
        // words.
        QCOMPARE(itemTexts(keywords), (QStringList{"alpha", "Beta", "Zeta", "Äpfel"}));
        // Names equal but for case keep the directory's order.
        QCOMPARE(itemTexts(names), (QStringList{"ann early", "Bob Middle", "bob middle", "Zed Last"}));
        QCOMPARE(itemIds(names), (QList<qint64>{2, 3, 4, 1}));
        QCOMPARE(names->itemData(0, Qt::ToolTipRole).toString(), QStringLiteral("ann early"));
        QCOMPARE(boxes->count(), 0);
    }

    void failureReadingAheadIsReportedOnShowingAndTriedAgain()
    {
        fixture->writeKeywords({{1, QStringLiteral("Old")}});
        // With the table file gone the read must fail, whichever thread does it.
        QVERIFY(QFile::remove(fixture->filePath(QStringLiteral("KEYWORD.DB"))));
        QueryDialog dialog({}, fixture->path());
        dialog.prepareInBackground();
        // The box is due during show, so it has to be announced before that call.
        boxes->expect(BoxKind::Stop, QStringLiteral("Table KEYWORD"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(boxes->count(), 1);
        auto* keywords = dialog.findChild<QComboBox*>(QStringLiteral("Keyword"));
        QCOMPARE(keywords->count(), 0);

        // Hiding first makes the next show a new showing, which has to read the table again
        // instead of keeping the earlier failure.
        dialog.hide();
        fixture->writeKeywords({{1, QStringLiteral("Grid")}});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Still the one box from the first showing: the second read succeeded.
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(itemTexts(keywords), QStringList{"Grid"});
    }

    // Dropped while it reads, the reading ahead stops at its next look at whether
    // to stop. The reading is held at its first look until the drop has begun, so
    // it is under way whatever the machine's speed.
    void droppedWhileReadingAheadStops()
    {
        fixture->writeManyKeywords(300000, [](int row) { return QStringLiteral("keyword %1").arg(row); });
        std::mutex mutex;
        std::condition_variable changed;
        bool reading = false, dropping = false;
        int checks = 0, checksAfterTheStop = 0;
        bool stopSeen = false;
        auto ahead = std::make_unique<KeywordListAhead>(fixture->path(), [&](bool stopAsked) {
            std::unique_lock lock(mutex);
            ++checks;
            if (stopSeen)
                ++checksAfterTheStop;
            stopSeen = stopSeen || stopAsked;
            if (!reading) {
                reading = true;
                changed.notify_all();
                changed.wait_for(lock, std::chrono::seconds(60), [&] { return dropping; });
            }
        });
        {
            std::unique_lock lock(mutex);
            QVERIFY(changed.wait_for(lock, std::chrono::seconds(60), [&] { return reading; }));
            dropping = true;
            changed.notify_all();
        }
        ahead.reset();
        QVERIFY2(stopSeen, qPrintable(QStringLiteral("read to the end: %1 looks").arg(checks)));
        QCOMPARE(checksAfterTheStop, 0);

        // The dialog drops its reading ahead the same way, and says nothing.
        auto dialog = std::make_unique<QueryDialog>(AuthorList{}, fixture->path());
        dialog->prepareInBackground();
        dialog.reset();
        QCOMPARE(boxes->count(), 0);
    }

private:
    std::unique_ptr<FakeMessageBoxes> boxes;
    std::unique_ptr<FixtureCollection> fixture;
};

QTEST_MAIN(TestQueryDialogLists)
#include "test_query_dialog_lists.moc"
