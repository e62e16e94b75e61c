// Where a window opens beside the one it belongs to: in the room around it,
// shrunk to that room within limits, else clear of the parts that must stay
// in sight (the main window's tool bar and status line), never off the screen.
#include "widgets/WindowPlacement.h"

#include <QTest>

using namespace vantry;

namespace {

using Parts = QList<QRect>;

// The main window's frame centred on 1280 x 1024 and on 800 x 600, with its
// title bar and tool bar and its status line.
const QRect MainLarge(394, 315, 494, 414);
const Parts KeepLarge{QRect(394, 315, 494, 61), QRect(800, 383, 70, 16)};
const QRect MainSmall(154, 103, 494, 414);
const Parts KeepSmall{QRect(154, 103, 494, 61), QRect(560, 171, 70, 16)};
// At scale factor 2 on 800 x 600 the screen is 400 x 300 to the program, and the main window is larger.
const QRect MainScaled(0, 0, 494, 414);
const Parts KeepScaled{QRect(0, 0, 494, 61), QRect(406, 68, 70, 16)};

} // namespace

class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void placedBeside_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<Parts>("keep");
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QSize>("least");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        const QRect large(0, 0, 1280, 1024), small(0, 0, 800, 600), scaled(0, 0, 400, 300);
        const QSize help(620, 560);
        QTest::newRow("help: room on the right") << QRect(100, 200, 500, 400) << Parts{} << help << help << large
                                                 << QRect(608, 200, 620, 560);
        QTest::newRow("help: room on the left only") << QRect(700, 100, 500, 400) << Parts{} << help << help << large
                                                     << QRect(72, 100, 620, 560);
        QTest::newRow("help: room nowhere, over the least of the anchor")
            << QRect(300, 100, 700, 400) << Parts{} << help << help << large << QRect(0, 464, 620, 560);
        QTest::newRow("help: low on the screen, moved up") << QRect(100, 900, 300, 100) << Parts{} << help << help
                                                           << large << QRect(408, 464, 620, 560);
        QTest::newRow("whole on the right") << MainLarge << KeepLarge << QSize(300, 200) << QSize(150, 100) << large
                                            << QRect(896, 315, 300, 200);
        QTest::newRow("Find on 1280 x 1024: narrowed to the right, not the 2 pixels wider left")
            << MainLarge << KeepLarge << QSize(562, 485) << QSize(281, 243) << large << QRect(896, 315, 384, 485);
        QTest::newRow("result list on 1280 x 1024: too wide for the sides, below")
            << MainLarge << KeepLarge << QSize(817, 445) << QSize(408, 222) << large << QRect(394, 737, 817, 287);
        QTest::newRow("fixed size, no room around: clear of tool bar and status line, over the least of the rest")
            << MainLarge << KeepLarge << QSize(700, 600) << QSize(700, 600) << large << QRect(0, 424, 700, 600);
        QTest::newRow("Find on 800 x 600: below the tool bar and the status line")
            << MainSmall << KeepSmall << QSize(562, 485) << QSize(281, 243) << small << QRect(154, 195, 562, 405);
        QTest::newRow("scale 2 on 800 x 600: over the least of the tool bar")
            << MainScaled << KeepScaled << QSize(562, 485) << QSize(281, 243) << scaled << QRect(0, 57, 281, 243);
        QTest::newRow("larger than the screen: fitted to it")
            << MainScaled << KeepScaled << QSize(900, 700) << QSize(900, 700) << scaled << QRect(0, 0, 400, 300);
    }
    void placedBeside()
    {
        QFETCH(QRect, anchor);
        QFETCH(Parts, keep);
        QFETCH(QSize, wanted);
        QFETCH(QSize, least);
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        const QRect place = placeBeside(anchor, keep, wanted, least, available);
        QCOMPARE(place, expected);
        QVERIFY(available.contains(place));
    }
};

QTEST_GUILESS_MAIN(TestWindowPlacement)
#include "test_window_placement.moc"
