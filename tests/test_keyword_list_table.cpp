/*
 * Checks that the keyword list offered to the dialog is the same whether it comes from the list
 * stored in KEYWORD.DB or from a full read of the keyword rows. Each data row builds a keyword
 * file, may damage or outdate it with raw SQL or switch it to a write-ahead log, and says whether
 * the stored list may still be used. The test asks for that decision first, then compares a direct
 * read and a read begun ahead with one expected list. A second test sets the two sources against
 * each other over 2000 rows.
 */
#include "FixtureCollection.h"
#include "HostileCollections.h"
#include "collection/CollectionWriter.h"
#include "data/Connection.h"
#include "data/KeywordListTable.h"
#include "query/KeywordList.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vantry;
using namespace vantry::testing;

namespace {

// Repeats in the same and in other case, after other forms too.
const QList<KeywordRow> keywordRows{{1, QStringLiteral("Zeta")}, {1, QStringLiteral("alpha")}, {2, QStringLiteral("ALPHA")},
                                    {2, QStringLiteral("alpha")}, {3, QStringLiteral("Äpfel")}, {3, QStringLiteral("äPFEL")},
                                    {4, QStringLiteral("Beta")},  {4, QStringLiteral("zeta")},  {5, QStringLiteral("Beta")}};

// Which writer makes the file: the tool's writeKeywordTable, or the fixture, whose file is
// expected to give no stored list.
enum class Built { Elsewhere, ByTool };

// An edit made in one transaction, with the stamp set to what the edit leaves in
// the file's header: only the guards beyond the stamp can then refuse the list.
QByteArray withForgedStamp(const QByteArray& edit)
{
    // SQLite raises the change counter in the file header once for a committed write transaction,
    // so the stamp plus 1 matches the file after COMMIT. Were the edit and the UPDATE committed
    // apart, the counter would rise by 2 and the stamp would be stale again.
    return "BEGIN; " + edit + "; UPDATE KEYWORD_LIST_STAMP SET \"File Version\" = \"File Version\" + 1; COMMIT";
}

// The recursion has no end condition, so code that read this view to its end would never return.
// Its column has the right name, so a check of field names alone lets it pass.
const QByteArray endlessView = "CREATE VIEW KEYWORD_LIST AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n)"
                               " SELECT printf('k%d', i) AS \"Keyword\" FROM n";

} // namespace

// Needed for the enum to serve as a test data column. The macro specialises a Qt template and so
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Built)

// Whatever the collection tool stored beside the keywords, the dialog's list is
// the one a full read of the keywords gives; the stored list is used only when
// it belongs to the table as it stands.
class TestKeywordListTable : public QObject {
    Q_OBJECT
private slots:
    void listEqualsFullRead_data()
    {
        QTest::addColumn<Built>("built");
        QTest::addColumn<QByteArray>("edit");
        QTest::addColumn<bool>("wal");
        QTest::addColumn<bool>("storedUsed");
        QTest::addColumn<QStringList>("expected");
        // One form of each keyword, the first in row order: rows 2, 3 and 4 hold alpha, ALPHA and
        // alpha, and alpha wins. Äpfel sorts after Zeta.
        const QStringList sound{"alpha", "Beta", "Zeta", "Äpfel"};

        QTest::newRow("built elsewhere, no stored list") << Built::Elsewhere << QByteArray() << false << false << sound;
        QTest::newRow("stored list sound") << Built::ByTool << QByteArray() << false << true << sound;
        QTest::newRow("stale: keyword added")
            << Built::ByTool << QByteArray("INSERT INTO KEYWORD VALUES (6, 'Omega')") << false << false
            << QStringList{"alpha", "Beta", "Omega", "Zeta", "Äpfel"};
        QTest::newRow("stale: keyword changed in place")
            << Built::ByTool << QByteArray("UPDATE KEYWORD SET \"Keyword\" = 'Gamma' WHERE \"Keyword\" = 'Beta'") << false
            << false << QStringList{"alpha", "Gamma", "Zeta", "Äpfel"};
        // With row 2 gone the first form left is ALPHA in row 3, so the expected spelling changes
        // though the set of keywords does not.
        QTest::newRow("stale: first form deleted")
            << Built::ByTool << QByteArray("DELETE FROM KEYWORD WHERE rowid = 2") << false << false
            << QStringList{"ALPHA", "Beta", "Zeta", "Äpfel"};
        QTest::newRow("stale, stamp forged: last row added")
            << Built::ByTool << withForgedStamp("INSERT INTO KEYWORD VALUES (6, 'Omega')") << false << false
            << QStringList{"alpha", "Beta", "Omega", "Zeta", "Äpfel"};
        QTest::newRow("file switched to a write-ahead log") << Built::ByTool << QByteArray() << true << false << sound;
        QTest::newRow("list is an endless view")
            << Built::ByTool << withForgedStamp("DROP TABLE KEYWORD_LIST; " + endlessView) << false << false << sound;
        QTest::newRow("list is a virtual table")
            << Built::ByTool
            << withForgedStamp("DROP TABLE KEYWORD_LIST; CREATE VIRTUAL TABLE KEYWORD_LIST USING fts5(\"Keyword\");"
                               " INSERT INTO KEYWORD_LIST VALUES ('alpha'), ('Beta'), ('Zeta'), ('Äpfel')")
            << false << false << sound;
        // The stamp is raised before it is copied into s, because the view cannot be updated
        // afterwards. The view therefore gives the right number, and what is left to refuse is its
        // kind.
        QTest::newRow("stamp is a view")
            << Built::ByTool
            << QByteArray("BEGIN; UPDATE KEYWORD_LIST_STAMP SET \"File Version\" = \"File Version\" + 1;"
                          " CREATE TABLE s AS SELECT * FROM KEYWORD_LIST_STAMP; DROP TABLE KEYWORD_LIST_STAMP;"
                          " CREATE VIEW KEYWORD_LIST_STAMP AS SELECT * FROM s; COMMIT")
            << false << false << sound;
        QTest::newRow("stamp missing")
            << Built::ByTool << QByteArray("DROP TABLE KEYWORD_LIST_STAMP") << false << false << sound;
        // The UPDATE raises both copies, so each matches the header and just their number is
        // wrong.
        QTest::newRow("two stamps")
            << Built::ByTool << withForgedStamp("INSERT INTO KEYWORD_LIST_STAMP SELECT * FROM KEYWORD_LIST_STAMP") << false
            << false << sound;
        QTest::newRow("list out of order")
            << Built::ByTool << withForgedStamp("UPDATE KEYWORD_LIST SET \"Keyword\" = 'zzz' WHERE rowid = 1") << false
            << false << sound;
        // Row 2 becomes ALPHA directly after alpha: the order without regard to case still holds,
        // but one keyword is there twice.
        QTest::newRow("list repeats a keyword in other case")
            << Built::ByTool << withForgedStamp("UPDATE KEYWORD_LIST SET \"Keyword\" = 'ALPHA' WHERE rowid = 2") << false
            << false << sound;
        QTest::newRow("list field missing")
            << Built::ByTool
            << withForgedStamp("DROP TABLE KEYWORD_LIST; CREATE TABLE KEYWORD_LIST (\"Word\" TEXT)") << false << false << sound;
        // A list edited together with its keywords and stamp is taken as it stands.
        QTest::newRow("list edited with its keywords")
            << Built::ByTool
            << withForgedStamp("UPDATE KEYWORD SET \"Keyword\" = 'beta' WHERE \"Keyword\" = 'Beta';"
                               " UPDATE KEYWORD_LIST SET \"Keyword\" = 'beta' WHERE \"Keyword\" = 'Beta'")
            << false << true << QStringList{"alpha", "beta", "Zeta", "Äpfel"};
    }

    void listEqualsFullRead()
    {
        QFETCH(Built, built);
        QFETCH(QByteArray, edit);
        QFETCH(bool, wal);
        QFETCH(bool, storedUsed);
        QFETCH(QStringList, expected);

        FixtureCollection fixture;
        const QString file = fixture.filePath(QStringLiteral("KEYWORD.DB"));
        if (built == Built::ByTool) {
            writeKeywordTable(fixture.path(), keywordRows);
        } else {
            QList<FixtureKeyword> rows;
            for (const KeywordRow& r : keywordRows)
                rows.append({int(r.articleId), r.keyword});
            fixture.writeKeywords(rows);
        }
        if (!edit.isEmpty())
            execOnFile(file, edit);
        if (wal)
            makeWalMode(file, false);

        {
            // Asks for the stored list by itself, since the comparisons below expect the same
            // keywords from either source and could not show which one was used.
            auto connection = Connection::ownFor(fixture.path());
            QCOMPARE(readStoredKeywordList(*connection).has_value(), storedUsed);
        }
        const KeywordListing now = readKeywordList(fixture.path());
        QVERIFY(!now.failure);
        QCOMPARE(now.keywords, expected);
        KeywordListAhead ahead(fixture.path());
        const KeywordListing later = ahead.take();
        QVERIFY(!later.failure);
        QCOMPARE(later.keywords, expected);
    }

    // The tool's list is the one a full read of what it wrote gives, for every row order.
    void toolListEqualsFullRead()
    {
        QList<KeywordRow> rows;
        // The letter follows i % 6 and the number has period 97, so all 582 spellings occur and
        // repeat. Row 0 gives aword0 and row 97 gives Aword0, one keyword in two cases.
        for (int i = 0; i < 2000; ++i)
            rows.append({i, QStringLiteral("%1word%2").arg(QChar(u"aAbBäÄ"[(i * 7) % 6])).arg((i * 31) % 97)});
        QTemporaryDir withList;
        writeKeywordTable(withList.path(), rows);
        const QStringList stored = readKeywordList(withList.path()).keywords;
        // Without these two tables the next read has to go to the keyword rows, which gives an
        // independent list to compare with.
        execOnFile(QDir(withList.path()).filePath(QStringLiteral("KEYWORD.DB")),
                   "DROP TABLE KEYWORD_LIST; DROP TABLE KEYWORD_LIST_STAMP");
        {
            auto connection = Connection::ownFor(withList.path());
            QVERIFY(!readStoredKeywordList(*connection).has_value());
        }
        QCOMPARE(stored, readKeywordList(withList.path()).keywords);
    }
};

QTEST_MAIN(TestKeywordListTable)
#include "test_keyword_list_table.moc"
