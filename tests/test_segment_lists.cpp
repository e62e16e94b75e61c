// Position lists as the text index's segment holds them, counted and read as
// the engine reads them; lists out of shape are unreadable, never misread.
#include "fulltext/SegmentPages.h"

#include <QList>
#include <QTest>

#include <vector>

using namespace vantry;

namespace {

// What one reading of a list gives: a value, or unreadable, or several columns.
constexpr int Unreadable = -1;
// Both marks are negative, so neither can be mistaken for a count or a column number.
constexpr int SeveralColumns = -2;

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray list;
    for (int v : values)
        list.append(char(v));
    return list;
}

// Read as unsigned, a byte such as 0x81 is 129 and not a negative number. The pointer holds as
// long as the list is alive and unchanged.
const unsigned char* data(const QByteArray& list) { return reinterpret_cast<const unsigned char*>(list.constData()); }

} // namespace

// Three readings of the same bytes are held against each other: the number of entries, the full
// positions, and the offsets of a list that stays in one column. They may rightly differ on one
// list, so each has its own expected value.
class TestSegmentLists : public QObject {
    Q_OBJECT

private slots:
    // In these lists a value of 1 marks a new column and is followed by its number; a value from 2
    // up is the step from the offset before it, plus 2. A list starts in column 0, and offsets
    // count from 0 again after a marker. So 02 03 05 gives 0, then 0 + 1 = 1, then 1 + 3 = 4.
    void listsAreCountedAsTheEngineCounts_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<int>("instances");
        QTest::addColumn<QList<qint64>>("positions"); // (column << 32) + offset; empty: unreadable
        QTest::addColumn<int>("column");              // of the offsets; or unreadable, several columns
        const qint64 c2 = qint64(2) << 32;
        const qint64 c128 = qint64(128) << 32;
        QTest::newRow("one offset") << bytes({0x02}) << 1 << QList<qint64>{0} << 0;
        QTest::newRow("one column") << bytes({0x02, 0x03, 0x05}) << 3 << QList<qint64>{0, 1, 4} << 0;
        QTest::newRow("the first column marked") << bytes({0x01, 0x00, 0x04, 0x03}) << 2 << QList<qint64>{2, 3} << 0;
        QTest::newRow("a later column marked") << bytes({0x01, 0x02, 0x02, 0x04}) << 2 << QList<qint64>{c2, c2 + 2} << 2;
        // 02 is offset 0 in column 0; 01 02 turns to column 2, where 03 is offset 1 and the next
        // 03 is offset 2.
        QTest::newRow("several columns") << bytes({0x02, 0x01, 0x02, 0x03, 0x03}) << 3
                                         << QList<qint64>{0, c2 + 1, c2 + 2} << SeveralColumns;
        QTest::newRow("three columns") << bytes({0x03, 0x01, 0x01, 0x02, 0x01, 0x02, 0x05, 0x03}) << 4
                                       << QList<qint64>{1, qint64(1) << 32, c2 + 3, c2 + 4} << SeveralColumns;
        // A set high bit means that another byte follows, and each byte adds seven bits: 81 4A is
        // 128 + 74 = 202, so offset 200; 83 00 is 384, a step of 382, so 582.
        QTest::newRow("offsets of two bytes") << bytes({0x81, 0x4A, 0x83, 0x00}) << 2 << QList<qint64>{200, 582} << 0;
        QTest::newRow("a column of two bytes") << bytes({0x01, 0x81, 0x00, 0x02, 0x81, 0x00}) << 2
                                               << QList<qint64>{c128, c128 + 126} << 128;
        // The ninth byte of a value is all its own: a list the engine reads, with values it never writes.
        QTest::newRow("a value of nine bytes") << bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x82, 0x03}) << 2
                                               << QList<qint64>{128, 129} << 0;
        // A value written in more bytes than it needs reads as its value: here a column's marker.
        QTest::newRow("a marker written long") << bytes({0x04, 0x80, 0x01, 0x03, 0x04}) << 2
                                               << QList<qint64>{2, (qint64(3) << 32) + 2} << Unreadable;
        QTest::newRow("empty") << QByteArray() << Unreadable << QList<qint64>{} << Unreadable;
        // Nought is neither a marker nor a step, as steps start at 2.
        QTest::newRow("a nought") << bytes({0x02, 0x00, 0x03}) << Unreadable << QList<qint64>{} << Unreadable;
        QTest::newRow("a nought first") << bytes({0x00, 0x02}) << Unreadable << QList<qint64>{} << Unreadable;
        QTest::newRow("a marker alone") << bytes({0x01}) << Unreadable << QList<qint64>{} << Unreadable;
        QTest::newRow("a marker without its offset") << bytes({0x01, 0x02}) << Unreadable << QList<qint64>{}
                                                     << Unreadable;
        // Counting and walking need the offset that is absent after column 3, but the reading of
        // one column has its answer as soon as it meets a second column.
        QTest::newRow("a later marker without its offset")
            << bytes({0x02, 0x01, 0x03}) << Unreadable << QList<qint64>{} << SeveralColumns;
        QTest::newRow("a marker after a marker")
            << bytes({0x02, 0x01, 0x03, 0x01, 0x04, 0x02}) << Unreadable << QList<qint64>{} << SeveralColumns;
        // 81 promises a further byte, and the list ends there.
        QTest::newRow("ending inside a value") << bytes({0x02, 0x81}) << Unreadable << QList<qint64>{} << Unreadable;
        QTest::newRow("only a part of a value") << bytes({0x81}) << Unreadable << QList<qint64>{} << Unreadable;
        QTest::newRow("ending inside the column") << bytes({0x01, 0x81}) << Unreadable << QList<qint64>{}
                                                  << Unreadable;
        // The engine counts every entry; only where positions matter is the list out of shape.
        QTest::newRow("a position twice") << bytes({0x02, 0x02}) << 2 << QList<qint64>{} << Unreadable;
        // The five bytes give 2^32, a step of 4294967294. It still counts as an entry, while both
        // readings of positions refuse it.
        QTest::newRow("an offset past 32 bits") << bytes({0x02, 0x90, 0x80, 0x80, 0x80, 0x00}) << 2 << QList<qint64>{}
                                                << Unreadable;
    }

    void listsAreCountedAsTheEngineCounts()
    {
        QFETCH(QByteArray, list);
        QFETCH(int, instances);
        QFETCH(QList<qint64>, positions);
        QFETCH(int, column);
        const int size = int(list.size());
        // An exception is turned into the mark for unreadable, so a list refused where a count was
        // expected fails the comparison too.
        try {
            QCOMPARE(listInstances(data(list), size), instances);
        } catch (const SegmentUnreadable&) {
            QCOMPARE(Unreadable, instances);
        }
        std::vector<qint64> walked;
        try {
            listPositions(data(list), size, walked);
            QCOMPARE(QList<qint64>(walked.begin(), walked.end()), positions);
        } catch (const SegmentUnreadable&) {
            // Refusing is right just for the rows that expect no positions; what was walked before
            // the exception is not looked at.
            QVERIFY2(positions.isEmpty(), "read as positions");
        }
        qint64 c = -1;
        std::vector<quint32> offsets;
        try {
            // An answer of false means several columns, and then neither the column nor the
            // offsets are compared.
            if (!listOffsets(data(list), size, c, offsets)) {
                QCOMPARE(SeveralColumns, column);
                return;
            }
            QCOMPARE(c, qint64(column));
            QList<qint64> expected;
            // The low 32 bits drop the column: (2 << 32) + 2 becomes 2.
            for (const qint64 p : positions)
                expected.append(p & 0xFFFFFFFF);
            QCOMPARE(QList<qint64>(offsets.begin(), offsets.end()), expected);
        } catch (const SegmentUnreadable&) {
            QCOMPARE(Unreadable, column);
        }
    }

    // A table of four columns has none numbered 4 or more; the engine's ranking refuses such a row.
    void aColumnTheTableLacksIsUnreadable_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<bool>("readable");
        // Columns are numbered from 0, so 3 is the last of four and 4 the first refused. In the
        // third list the bad number, 11, comes after an entry that is in order.
        QTest::newRow("the last column") << bytes({0x01, 0x03, 0x02, 0x03}) << true;
        QTest::newRow("one past it, in front") << bytes({0x01, 0x04, 0x02, 0x03}) << false;
        QTest::newRow("far past it, later") << bytes({0x02, 0x01, 0x0B, 0x02}) << false;
    }

    void aColumnTheTableLacksIsUnreadable()
    {
        QFETCH(QByteArray, list);
        QFETCH(bool, readable);
        // The other test leaves this limit out, and there a column numbered 128 is readable.
        constexpr qint64 Columns = 4;
        const int size = int(list.size());
        // Just SegmentUnreadable counts as a refusal; another exception would escape and fail the
        // test.
        auto reads = [](auto read) {
            try {
                read();
                return true;
            } catch (const SegmentUnreadable&) {
                return false;
            }
        };
        QCOMPARE(reads([&] { listInstances(data(list), size, Columns); }), readable);
        std::vector<qint64> positions;
        QCOMPARE(reads([&] { listPositions(data(list), size, positions, Columns); }), readable);
        qint64 column = 0;
        std::vector<quint32> offsets;
        // A list that turns to a second column may be answered with false before that column's
        // number is checked, so it says nothing about the limit here.
        if (list[0] == 0x01) // a list of one column, marked in front
            QCOMPARE(reads([&] { listOffsets(data(list), size, column, offsets, Columns); }), readable);
    }
};

QTEST_GUILESS_MAIN(TestSegmentLists)
#include "test_segment_lists.moc"
