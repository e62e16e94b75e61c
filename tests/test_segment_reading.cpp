// Damaged text indexes read directly: a search gives the engine's own ranking
// or an error, never another ranking where the engine's can be told, never a
// crash or an endless walk.
#include "Dice.h"
#include "collection/CollectionWriter.h"
#include "collection/TextIndexBuild.h"
#include "data/Connection.h"
#include "data/TableFileWriter.h"
#include "fulltext/SearchExpression.h"
#include "fulltext/SegmentHits.h"
#include "fulltext/SegmentPages.h"
#include "fulltext/TextIndex.h"
#include "fulltext/TextRanker.h"
#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cmath>
#include <functional>

using namespace vantry;
using namespace vantry::testing;

namespace {

const unsigned char* data(const QByteArray& list) { return reinterpret_cast<const unsigned char*>(list.constData()); }

// A varint as the index writes it: seven bits a byte, the most significant first.
QByteArray varint(quint64 value)
{
    // The lowest seven bits go in first and end up last, so the empty check leaves the 0x80
    // continuation flag off that final byte alone. For 300 the loop makes 0x2C, then 2 with the
    // flag, giving 82 2C. The do-while lets 0 come out as one zero byte instead of nothing.
    QByteArray out;
    do {
        out.prepend(char((value & 0x7F) | (out.isEmpty() ? 0 : 0x80)));
        value >>= 7;
    } while (value > 0);
    return out;
}

const QString Vocabulary = QStringLiteral("grid sort socket print font the a of cafe zurich tipps");

// An optimized TEXT.DB with leaf pages of 64 bytes and its ARTICLE table, in `dir`.
void writeSmallIndex(const QString& dir)
{
    const QStringList words = Vocabulary.split(QLatin1Char(' '));
    // The fixed seed gives the same articles, and so the same pages, on each run; a failing case
    // can then be repeated.
    Dice dice(77);
    QList<ArticleRow> articles;
    TableFileWriter file(dir, kTextTable);
    file.exec(kTextTableSchema);
    // The page size has to be set before the first row goes in, so that the pages are written at
    // 64 bytes and these few articles still fill many of them.
    file.exec("INSERT INTO TEXT(TEXT, rank) VALUES('pgsz', 64)");
    Statement insert = file.prepare("INSERT INTO TEXT(rowid, \"Article ID\", \"Document\", \"Stamp\", \"Body\") "
                                    "VALUES (?, ?, '', '', ?)");
    qint64 id = 3;
    for (int r = 0; r < 60; ++r) {
        QStringList body;
        // The smaller of two rolls favours the front of the vocabulary: "grid" turns up in many
        // articles and gets a long doclist, while "tipps" stays rare. Every seventh body may run
        // to 90 words, the others to 12, so position lists differ widely in length.
        for (int w = 1 + dice.below(r % 7 == 0 ? 90 : 12); w > 0; --w)
            body.append(words[std::min(dice.below(int(words.size())), dice.below(int(words.size())))]);
        insert.bind(1, id);
        insert.bind(2, id);
        insert.bind(3, body.join(QLatin1Char(' ')));
        file.insert(insert);
        ArticleRow a;
        a.id = id;
        a.type = QStringLiteral("Article");
        a.title = QStringLiteral("Article %1").arg(id);
        a.issue = 1;
        a.author1 = 1;
        articles.append(a);
        // Most ids rise by 1 to 3, but after each fifth article the gap is at least 301. The
        // differences between row ids therefore take one byte in some places and two or three in
        // others, which exercises the varint reading.
        id += 1 + (r % 5 == 0 ? 300 + dice.below(100000) : dice.below(3));
    }
    // Merging into one segment is what makes the index eligible for direct reading; initTestCase
    // checks that it opens, and the "two segments" case that it no longer does with a second one
    // listed.
    file.exec("INSERT INTO TEXT(TEXT) VALUES('optimize')");
    writeTextTerms(file); // prefixes read directly too
    file.commit();
    writeArticleTable(dir, articles);
}

// The index's structure record: its cookie, its levels and their segments.
struct Structure {
    QByteArray cookie;
    quint64 counter = 0;
    struct Level {
        quint64 merging = 0;
        std::vector<std::array<quint64, 3>> segments; // id, first page, last page
    };
    std::vector<Level> levels;

    // Reads the fields in the order record() writes them: cookie, number of levels, total of
    // segments, counter, then each level. The position moves on with each varint, so no read may
    // be dropped or reordered.
    static Structure parse(const QByteArray& record)
    {
        Structure s;
        s.cookie = record.left(4);
        int at = 4;
        const int end = int(record.size());
        const quint64 levels = segmentVarint(data(record), at, end);
        // The total of segments is read just to step over it; record() counts the segments afresh,
        // so a case that adds one still writes a total that agrees with its levels.
        segmentVarint(data(record), at, end);
        s.counter = segmentVarint(data(record), at, end);
        for (quint64 l = 0; l < levels; ++l) {
            Level level;
            level.merging = segmentVarint(data(record), at, end);
            // The three reads in the braces depend on their order, which C++ guarantees for a
            // braced list, left to right; as arguments of an ordinary call they could be evaluated
            // in another order.
            for (quint64 n = segmentVarint(data(record), at, end); n > 0; --n)
                level.segments.push_back({segmentVarint(data(record), at, end), segmentVarint(data(record), at, end),
                                          segmentVarint(data(record), at, end)});
            s.levels.push_back(level);
        }
        return s;
    }

    QByteArray record() const
    {
        size_t segments = 0;
        for (const Level& level : levels)
            segments += level.segments.size();
        QByteArray out = cookie + varint(levels.size()) + varint(segments) + varint(counter);
        for (const Level& level : levels) {
            out += varint(level.merging) + varint(level.segments.size());
            for (const auto& s : level.segments)
                out += varint(s[0]) + varint(s[1]) + varint(s[2]);
        }
        return out;
    }

    // The segment need not lie on the first level, so the levels are searched for it. The fallback
    // needs at least one level. The reference points into `levels` and is invalid once a level is
    // appended there.
    Level& withSegment()
    {
        for (Level& level : levels)
            if (!level.segments.empty())
                return level;
        return levels.front();
    }
};

// A writable copy of the index, on which a case does its damage.
class Damage {
public:
    Damage(const QString& from, const QString& dir) : file_(dir, kTextTable, QDir(from).filePath("TEXT.DB")) {}

    // A missing row gives an empty array, the same as an empty record; callers that index into the
    // result need a row that exists.
    QByteArray block(qint64 id)
    {
        Statement read = file_.prepare("SELECT block FROM TEXT_data WHERE id = ?");
        read.bind(1, id);
        return read.step(QString()) ? read.bytes(0).toByteArray() : QByteArray();
    }
    // This is an update, so it replaces an existing record but never creates one. The change
    // becomes part of the copy on disk when the test commits the file.
    void setBlock(qint64 id, const QByteArray& record)
    {
        Statement write = file_.prepare("UPDATE TEXT_data SET block = ? WHERE id = ?");
        write.bindBlob(1, record);
        write.bind(2, id);
        write.step(QString());
    }
    // The ids of the segment's leaf pages, in order (no doclist indexes).
    std::vector<qint64> leafPages()
    {
        // Segment pages carry their segment's number from bit 37 upwards, which leaves out the low
        // ids such as the structure record at 10. Bit 36 marks doclist index pages. Ordering by id
        // is then ordering by page within the one segment.
        std::vector<qint64> ids;
        Statement read = file_.prepare("SELECT id FROM TEXT_data WHERE id >= (1 << 37) AND (id & (1 << 36)) = 0 "
                                       "ORDER BY id");
        while (read.step(QString()))
            ids.push_back(read.integer(0));
        return ids;
    }
    TableFileWriter& file() { return file_; }

private:
    TableFileWriter file_;
};

using Damaging = std::function<void(Damage&, int)>;

void onPage(Damage& d, int which, const std::function<void(QByteArray&)>& change)
{
    const std::vector<qint64> pages = d.leafPages();
    // Spreads 0 to 3 over the segment from its first page to its last: with 31 pages they pick
    // indexes 0, 10, 20 and 30. Multiplying before dividing keeps the last one exact. The list
    // must not be empty, as the size minus one would wrap.
    const qint64 id = pages[size_t(which) * (pages.size() - 1) / 3];
    QByteArray record = d.block(id);
    change(record);
    d.setBlock(id, record);
}

// A leaf page opens with two such numbers: the offset of its first row at byte 0 and the size of
// its data at byte 2. The footer with the term offsets starts where the data ends.
void setBigEndian16(QByteArray& record, int at, int value)
{
    record[at] = char(value >> 8);
    record[at + 1] = char(value & 0xFF);
}

// The bytes are taken as unsigned, since a plain char of 0x80 or more could be negative and spoil
// the sum. The record must hold at least its four header bytes.
int pageSize(const QByteArray& record) { return (quint8(record[2]) << 8) | quint8(record[3]); }

// For damage that still encodes as a well-formed record. Cases that need stray bytes or no record
// at all work on row 10 themselves.
void onStructure(Damage& d, const std::function<void(Structure&)>& change)
{
    Structure s = Structure::parse(d.block(10));
    change(s);
    d.setBlock(10, s.record());
}

// For a ranker, `count` comes from its own count() call and can disagree with `rows`; for the
// engine it is taken from the rows. `failed` is set for the engine alone.
struct Outcome {
    bool failed = false;
    int count = 0;
    std::vector<RankedText> rows;
};

Outcome engineOutcome(Connection& connection, const QString& text)
{
    Outcome o;
    // Preparing is inside the try as well, because a damaged index can already fail there. Rows
    // read before an error stay in the outcome, so `failed` has to be looked at before them.
    try {
        // As the Find list asks it, of the articles ARTICLE lists: on a damaged index the
        // engine's plain "ORDER BY rank" may fail where this succeeds.
        Statement ranked = connection.prepare(
            QStringLiteral("SELECT TEXT.rank, TEXT.rowid FROM TEXT JOIN ARTICLE ON ARTICLE.\"Article ID\" = TEXT.rowid "
                           "WHERE TEXT MATCH ?1 ORDER BY TEXT.rank, TEXT.rowid"));
        ranked.bind(1, searchExpression(text));
        while (ranked.step(QString()))
            o.rows.push_back({ranked.real(0), ranked.integer(1)});
        o.count = int(o.rows.size());
    } catch (const Error&) {
        o.failed = true;
    }
    return o;
}

// Compares place by place, which works because both sides break ties of rank by id. The tolerance
// is relative: a rank of -2 may differ by 2e-12, and a rank of 0 must match exactly.
bool sameRows(const std::vector<RankedText>& a, const std::vector<RankedText>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || std::abs(a[i].rank - b[i].rank) > 1e-12 * std::abs(b[i].rank))
            return false;
    return true;
}

// A ranking of its count, best first, each match once.
bool wellFormed(const Outcome& o)
{
    if (o.count != int(o.rows.size()))
        return false;
    for (size_t i = 1; i < o.rows.size(); ++i) {
        const RankedText& a = o.rows[i - 1];
        const RankedText& b = o.rows[i];
        // A lower rank is the better match, so ranks may not fall along the list. Equal ranks need
        // rising ids: -2.1 for article 7 followed by -2.1 for article 7 again is refused.
        if (!std::isfinite(b.rank) || a.rank > b.rank || (a.rank == b.rank && a.id >= b.id))
            return false;
    }
    return true;
}

// Single words, pairs, phrases, a phrase repeating one word, and a prefix: "so*" has to gather
// both "sort" and "socket". Frequent and rare words are mixed, so that short and long doclists are
// met.
const QStringList Searches = {QStringLiteral("grid"),       QStringLiteral("sort"),      QStringLiteral("tipps"),
                              QStringLiteral("grid sort"),  QStringLiteral("\"grid sort\""), QStringLiteral("\"the a of\""),
                              QStringLiteral("font cafe"),  QStringLiteral("so*"),       QStringLiteral("zurich the"),
                              QStringLiteral("\"a a\"")};

} // namespace

// Lets the damaging function travel as a column of the test table; the macro has to stand at
// global scope.
Q_DECLARE_METATYPE(Damaging)

class TestSegmentReading : public QObject {
    Q_OBJECT

    QTemporaryDir base_;

private slots:
    void initTestCase()
    {
        QVERIFY(base_.isValid());
        writeSmallIndex(base_.path());
        const auto connection = Connection::ownFor(base_.path());
        const auto index = SegmentIndex::open(*connection);
        QVERIFY(index);
        // With this many pages the four places onPage picks are four different pages.
        QVERIFY2(index->lastPage() > 20, "the doclists run over many pages");
    }

    void aDamagedIndexIsRankedByTheEngineOrFails_data()
    {
        QTest::addColumn<Damaging>("damage");
        QTest::addColumn<bool>("opens");  // the segment may still be read directly
        QTest::addColumn<bool>("strict"); // a ranking is the engine's own
        const int places[] = {0, 1, 2, 3};
        for (int p : places) {
            const auto page = [p](const char* what, const std::function<void(QByteArray&)>& edit) {
                // The page number must stay the last character of the name and a single digit,
                // because the test reads it back from there. The edit is captured by value, as it
                // runs long after this loop has ended.
                QTest::addRow("%s, page %d", what, p)
                    << Damaging([edit](Damage& d, int w) { onPage(d, w, edit); }) << true << true;
            };
            page("record truncated to half", [](QByteArray& r) { r.truncate(r.size() / 2); });
            page("record of three bytes", [](QByteArray& r) { r.truncate(3); });
            page("record without its last byte", [](QByteArray& r) { r.chop(1); });
            page("first row past the page", [](QByteArray& r) { setBigEndian16(r, 0, int(r.size()) + 5); });
            page("first row inside the header", [](QByteArray& r) { setBigEndian16(r, 0, 2); });
            page("data past the record", [](QByteArray& r) { setBigEndian16(r, 2, int(r.size()) + 1); });
            // The first footer entry is the offset of the page's first term, and 1 lies within the
            // four header bytes. A page without a footer holds no term start and is left as it
            // was; its ranking must then simply match.
            page("first term inside the header", [](QByteArray& r) {
                if (pageSize(r) < r.size())
                    r[pageSize(r)] = 1;
            });
            page("a term offset backwards", [](QByteArray& r) {
                const int footer = pageSize(r);
                // Keeps one footer byte at most and adds a zero. Footer entries after the first
                // are distances, so a zero would place the second term on top of the first and a
                // careless walk would never advance.
                r.truncate(std::min(int(r.size()), footer + 1)); // no more than its first term
                r.append(char(0));
            });
            page("a term offset past the data", [](QByteArray& r) { r.append(varint(200)); });
        }
        // Bits flipped at random: the engine reads many such pages on without noticing, and
        // reads the garbage otherwise than a reader that checks more; only an error or a
        // ranking in order is asked here, never a crash or an endless walk.
        for (int seed = 1; seed <= 40; ++seed)
            QTest::addRow("bytes flipped %d", seed) << Damaging([seed](Damage& d, int) {
                Dice dice(quint64(seed) * 7919);
                const std::vector<qint64> pages = d.leafPages();
                for (int n = 1 + dice.below(3); n > 0; --n) {
                    const qint64 id = pages[size_t(dice.below(int(pages.size())))];
                    // The record is read anew for each flip, so several flips on the same page add
                    // up instead of the last one replacing the others.
                    QByteArray r = d.block(id);
                    r[dice.below(int(r.size()))] ^= char(1 << dice.below(8));
                    d.setBlock(id, r);
                }
            }) << true << false;
        QTest::newRow("two segments") << Damaging([](Damage& d, int) {
            onStructure(d, [](Structure& s) {
                auto& level = s.withSegment();
                auto second = level.segments.front();
                // The new segment has the next id but the same page range, and no pages are stored
                // under that id.
                second[0] += 1;
                level.segments.push_back(second);
            });
        }) << false << true;
        QTest::newRow("a segment on each of two levels") << Damaging([](Damage& d, int) {
            onStructure(d, [](Structure& s) {
                // A copy, not a reference: changing its id must leave the original segment alone,
                // and appending to `levels` could move the element a reference points to.
                Structure::Level level = s.withSegment();
                level.segments.front()[0] += 1;
                s.levels.push_back(level);
            });
        }) << false << true;
        QTest::newRow("a merge under way") << Damaging([](Damage& d, int) {
            onStructure(d, [](Structure& s) { s.withSegment().merging = 1; });
        }) << false << true;
        QTest::newRow("structure with trailing bytes") << Damaging([](Damage& d, int) {
            d.setBlock(10, d.block(10) + QByteArray(2, '\0'));
        }) << false << true;
        QTest::newRow("later structure after the cookie") << Damaging([](Damage& d, int) {
            QByteArray r = d.block(10);
            d.setBlock(10, r.insert(4, QByteArray::fromHex("ff000001")));
        }) << false << true;
        QTest::newRow("later structure in front") << Damaging([](Damage& d, int) {
            d.setBlock(10, QByteArray::fromHex("ff000001") + d.block(10));
        }) << false << true;
        QTest::newRow("no structure") << Damaging([](Damage& d, int) {
            d.file().exec("DELETE FROM TEXT_data WHERE id = 10");
        }) << false << true;
        QTest::newRow("format version 5") << Damaging([](Damage& d, int) {
            d.file().exec("UPDATE TEXT_config SET v = 5 WHERE k = 'version'");
        }) << false << true;
    }

    void aDamagedIndexIsRankedByTheEngineOrFails()
    {
        QFETCH(Damaging, damage);
        QFETCH(bool, opens);
        QFETCH(bool, strict);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QFile::copy(QDir(base_.path()).filePath("ARTICLE.DB"), QDir(dir.path()).filePath("ARTICLE.DB")));
        {
            // The inner block closes the writer before the connection below opens the same file.
            // TEXT.DB comes from this object, which is why ARTICLE.DB alone is copied above.
            Damage d(base_.path(), dir.path());
            const QByteArray tag = QTest::currentDataTag();
            // A name ending in "page 2" gives '2' - '0' = 2. The other cases take 0 and ignore it.
            damage(d, tag.contains("page ") ? tag.back() - '0' : 0);
            d.file().commit();
        }
        const auto connection = Connection::ownFor(dir.path());
        // Checked in this direction only: where `opens` is true, refusing to read directly is
        // still allowed.
        if (!opens)
            QVERIFY(!SegmentIndex::open(*connection));
        TextRanker one(*connection, 1);
        TextRanker several(*connection, 3);
        for (const QString& text : Searches) {
            const Outcome theirs = engineOutcome(*connection, text);
            for (TextRanker* ranker : {&one, &several}) {
                Outcome ours;
                try {
                    ours.count = ranker->count(text);
                    // The limit is far above the 60 articles, so this is the complete ranking and
                    // can be held against the count.
                    ours.rows = ranker->page(text, 0, 100000);
                } catch (const Error&) {
                    continue; // failing is always allowed of a damaged index
                }
                const QString how = ranker->readsDirectly() ? QStringLiteral(", read directly") : QString();
                if (!strict) {
                    QVERIFY2(wellFormed(ours), qPrintable(text + QStringLiteral(": a ranking out of order") + how));
                    continue;
                }
                // Comes before the comparison because a failed engine outcome may hold a partial
                // list, which a ranking could match by chance.
                QVERIFY2(!theirs.failed, qPrintable(text + QStringLiteral(": a ranking where the engine fails") + how));
                QVERIFY2(ours.count == theirs.count && sameRows(ours.rows, theirs.rows),
                         qPrintable(QStringLiteral("%1: %2 rows, the engine's %3%4")
                                        .arg(text).arg(ours.rows.size()).arg(theirs.rows.size()).arg(how)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestSegmentReading)
#include "test_segment_reading.moc"
