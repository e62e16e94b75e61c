// The list of the text index's terms TEXT.DB keeps for prefixes: written by
// the text command with a stamp of the index's state, the terms of a prefix
// equal to those the engine's own prefix search finds, and any list that is
// missing, stale, forged or damaged reported as unknown.
#include "Dice.h"
#include "TextCollection.h"
#include "collection/CollectionCheck.h"
#include "collection/CollectionWriter.h"
#include "collection/TextIndexBuild.h"
#include "data/Connection.h"
#include "data/TableFileWriter.h"
#include "fulltext/SearchExpression.h"
#include "fulltext/TextIndex.h"
#include "fulltext/TextSearch.h"
#include "fulltext/TextTerms.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <set>

using namespace vantry;
using namespace vantry::testing;

namespace {

// The dice of a case, mixed from its seed in this file's own way.
Dice diceFor(quint64 seed) { return Dice(seed * 2654435761u + 7); }

// Words sharing beginnings, differing in case and accents, with letters the
// folding changes or keeps (ß, œ, ø), digits and joined words the tokenizer splits.
const QStringList Words = {"grid",   "gridmaster", "gridlock", "Grid",  "café",   "CAFE",     "cafés",  "caffè",
                           "zürich", "zurich",     "sort",     "sorts", "socket", "sockets",  "so",     "s",
                           "résumé", "RESUME",     "straße",   "œuvre", "øre",    "x1",       "x11",    "x1b",
                           "über",   "uber-alles", "été",      "ete",   "éte",    "naïve",    "İstanbul", "ǅemal"};

// The lower of two draws favours the front of the list: if draws are even, the first of the 32
// words comes up about 63 times in 1024 and the last once. So "grid" and its relatives fill many
// rows while the last words stay rare, and terms with many rows and with a single one both occur.
QString word(Dice& dice) { return Words[std::min(dice.below(int(Words.size())), dice.below(int(Words.size())))]; }

// Gives each id an article row, since the tests open the directory as a collection, not only as a
// text table. Ids are narrowed to 32 bits, so they must fit a qint32.
void writeArticles(const QString& dir, const QList<qint64>& ids)
{
    QList<ArticleRow> rows;
    for (qint64 id : ids) {
        ArticleRow a;
        a.id = qint32(id);
        a.type = QStringLiteral("Article");
        a.title = QStringLiteral("Article %1").arg(id);
        a.issue = 1;
        a.author1 = 1;
        rows.append(a);
    }
    writeArticleTable(dir, rows);
}

// A random TEXT.DB as the tool writes it, with its term list unless `listed` is false.
void writeIndex(const QString& dir, quint64 seed, bool listed = true)
{
    // Everything random below comes from this one object, so a seed gives the same index on each
    // run and a failing row can be repeated. Adding or removing a draw changes the index of every
    // seed.
    Dice dice = diceFor(seed);
    QList<qint64> ids;
    TableFileWriter file(dir, kTextTable);
    file.exec(kTextTableSchema);
    {
        // The inner block ends the prepared statement before the deletes, the optimize and the
        // commit run on the same file.
        Statement insert = file.prepare("INSERT INTO TEXT(rowid, \"Article ID\", \"Document\", \"Stamp\", \"Body\") "
                                        "VALUES (?, ?, '', '', ?)");
        // Five rows at least, and at most three deletes below, so an index is never left empty.
        // The tests that delete the last row or count hits rely on that.
        const int rows = 5 + dice.below(60);
        for (int r = 0; r < rows; ++r) {
            QStringList body;
            for (int w = dice.below(30); w > 0; --w)
                body.append(word(dice) + (dice.below(7) == 0 ? QStringLiteral(". ") : QString()));
            // Row ids run 1, 4, 7 and so on, leaving gaps, so a row's id cannot be mistaken for
            // its position.
            ids.append(r * 3 + 1);
            insert.bind(1, ids.last());
            insert.bind(2, ids.last());
            insert.bind(3, body.join(QLatin1Char(' ')));
            file.insert(insert);
        }
    }
    // Deleted rows take their words with them, also a word no other row holds.
    for (int d = dice.below(4); d > 0; --d)
        file.exec("DELETE FROM TEXT WHERE rowid = " + QByteArray::number(ids[dice.below(int(ids.size()))]));
    // FTS5's optimize merges the index's segments into one. Doing it for about half the seeds
    // tries the list against both merged and unmerged indexes.
    if (dice.below(2) == 0)
        file.exec("INSERT INTO TEXT(TEXT) VALUES('optimize')");
    // Has to come after the last change to the index: a change made after the list is written
    // leaves the stamp out of step, and the list would then read as Stale.
    if (listed)
        writeTextTerms(file);
    file.commit();
    // Deleted rows keep their article: ids still holds them, so some articles have no text.
    writeArticles(dir, ids);
}

// Changes TEXT.DB in `dir` as an update would, with `sql`.
void changeIndex(const QString& dir, const QByteArray& sql)
{
    // Handing over the index's own file lets the statements work on its present contents;
    // writeIndex passes no such file and creates the table anew. Because the term list is not
    // written again here, its stamp keeps describing the index as it was before the change.
    TableFileWriter file(dir, kTextTable, textIndexFile(dir));
    file.exec(sql);
    file.commit();
}

// The terms the engine's own prefix search marks in the index's rows, folded.
std::set<QByteArray> engineTerms(Connection& connection, const QString& prefix)
{
    // A set, because the same term is marked once for each occurrence: "Grid" in one row and
    // "grid" in another both fold to "grid" and must count once.
    std::set<QByteArray> terms;
    const QString expression = searchExpression(prefix + QLatin1Char('*'));
    // highlight() puts the two marks around each matched word of the body. The column number goes
    // in through arg(), while the expression and the marks are bound as ?1 to ?3.
    Statement marked = connection.prepare(QStringLiteral("SELECT highlight(TEXT, %1, ?2, ?3) FROM TEXT WHERE TEXT MATCH ?1")
                                              .arg(kTextBodyColumn));
    marked.bind(1, expression);
    marked.bind(2, QString(QChar(kMatchStart)));
    marked.bind(3, QString(QChar(kMatchEnd)));
    while (marked.step(QString())) {
        const QString text = marked.text(0);
        for (qsizetype at = text.indexOf(QChar(kMatchStart)); at >= 0; at = text.indexOf(QChar(kMatchStart), at + 1)) {
            const qsizetype end = text.indexOf(QChar(kMatchEnd), at);
            // Cuts out the word between the marks: with the start mark at 4 and the end mark at 9,
            // mid(5, 4) takes the four letters. The row holds the word as it was written, so the
            // index's tokenizer has to fold it before it can be compared with a listed term.
            const std::optional<QStringList> folded = indexTokens(connection, text.mid(at + 1, end - at - 1));
            if (folded && folded->size() == 1)
                terms.insert(folded->first().toUtf8());
        }
    }
    return terms;
}

// Terms are compared as UTF-8 bytes, since QString orders by UTF-16 units, which puts characters
// beyond U+FFFF before some lower ones. The order checked in the test is then plain byte order.
QList<QByteArray> utf8Of(const QStringList& terms)
{
    QList<QByteArray> bytes;
    for (const QString& t : terms)
        bytes.append(t.toUtf8());
    return bytes;
}

} // namespace

// Each test builds its own index in its own temporary directory, so no test depends on another
// having run. Most open the connection only after the writer has committed, so that it reads the
// finished file.
class TestTextTerms : public QObject {
    Q_OBJECT

private slots:
    void prefixesExpandAsTheEngineExpandsThem_data()
    {
        QTest::addColumn<quint64>("seed");
        for (quint64 seed = 1; seed <= 12; ++seed)
            QTest::newRow(qPrintable(QStringLiteral("index %1").arg(seed))) << seed;
    }

    void prefixesExpandAsTheEngineExpandsThem()
    {
        QFETCH(quint64, seed);
        // Declared before the connection, so the connection is destroyed first and the file is
        // closed by the time the directory is removed.
        QTemporaryDir dir;
        writeIndex(dir.path(), seed);
        const std::unique_ptr<Connection> connection = Connection::ownFor(dir.path());
        // Checked first, because with any other state every prefix below would come back unknown
        // and the failure would point to the wrong place.
        QCOMPARE(termListState(*connection), TermListState::Sound);
        // Seeds 101 to 112 do not overlap those that built the indexes, so the prefixes do not
        // simply repeat the draws that chose the words.
        Dice dice = diceFor(seed + 100);
        for (int round = 0; round < 40; ++round) {
            // One to four characters from the front of a listed word, so accented and one-letter
            // prefixes occur too. No word has its hyphen that early, which is why the joined
            // prefix is put in by hand below.
            QString prefix = word(dice).left(1 + dice.below(4));
            // An upper-case prefix must be folded just as the terms were, or "GRI" would find
            // nothing.
            if (dice.below(4) == 0)
                prefix = prefix.toUpper();
            if (dice.below(10) == 0)
                prefix = QStringLiteral("uber-al");
            const std::optional<QStringList> tokens = indexTokens(*connection, prefix);
            QVERIFY(tokens);
            // A limit of 1000 is far above the number of terms 32 words can give, so a sound
            // answer has to be complete.
            const PrefixTerms all = termsWithPrefix(*connection, prefix, 1000);
            // "uber-al" splits into "uber" and "al". No single range of terms answers that, so the
            // list has to report unknown rather than an empty result.
            if (tokens->size() != 1) { // the engine makes a phrase of "uber-al"*
                QVERIFY2(!all.known, qPrintable(prefix));
                continue;
            }
            QVERIFY2(all.known && all.complete, qPrintable(prefix));
            const std::set<QByteArray> engine = engineTerms(*connection, prefix);
            const QList<QByteArray> ours = utf8Of(all.terms);
            // An empty result is compared as well: when the deletes or the draws left no word for
            // the prefix, both sides must be empty while the answer stays known.
            QCOMPARE(std::set<QByteArray>(ours.cbegin(), ours.cend()), engine);
            QVERIFY(std::is_sorted(ours.cbegin(), ours.cend()));
            // Terms and row counts are parallel lists: the count at an index belongs to the term
            // at the same index.
            QCOMPARE(all.rows.size(), size_t(all.terms.size()));
            // A count of zero would mean that a term outlived the last row holding it, which the
            // deletes in writeIndex would bring to light.
            for (qint64 rows : all.rows)
                QVERIFY(rows >= 1);
            // A limit keeps the first terms in order and says there are more.
            const int limit = dice.below(3);
            const PrefixTerms few = termsWithPrefix(*connection, prefix, limit);
            QVERIFY(few.known);
            // A limit equal to the number of terms still counts as complete. With grid, gridlock
            // and gridmaster in the index, limit 2 gives the first two and not complete; with only
            // two terms, limit 2 gives both and complete. Limit 0 is complete only if the prefix
            // has no term at all.
            QCOMPARE(few.complete, int(engine.size()) <= limit);
            QCOMPARE(few.terms, all.terms.mid(0, std::min(limit, int(all.terms.size()))));
        }
    }

    void anUnsoundListIsUnknown_data()
    {
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QByteArray>("change");
        QTest::addColumn<int>("state");
        const int Stale = int(TermListState::Stale);
        // The list was never written, and that alone gives Missing. With an empty change the test
        // leaves the file as writeIndex made it.
        QTest::newRow("written by an older tool") << false << QByteArray() << int(TermListState::Missing);
        QTest::newRow("index changed after") << true << QByteArray("INSERT INTO TEXT(rowid, \"Body\") VALUES (9999, 'grille')") << Stale;
        // The subquery names whichever row is last, as the random index does not always end at the
        // same id.
        QTest::newRow("row deleted after") << true << QByteArray("DELETE FROM TEXT WHERE rowid = (SELECT max(rowid) FROM TEXT)") << Stale;
        QTest::newRow("forged stamp") << true << QByteArray("UPDATE TEXT_TERMS_STAMP SET \"Structure\" = x'00'") << Stale;
        // The cast leaves the bytes alone and changes only the type of the value, so the type of
        // the stamp has to be checked along with its contents.
        QTest::newRow("stamp as text") << true
                                       << QByteArray("UPDATE TEXT_TERMS_STAMP SET \"Structure\" = CAST(\"Structure\" AS TEXT)")
                                       << Stale;
        // The second stamp is a copy of the first. Even two that agree are refused: exactly one
        // row is valid.
        QTest::newRow("two stamps") << true << QByteArray("INSERT INTO TEXT_TERMS_STAMP SELECT * FROM TEXT_TERMS_STAMP") << Stale;
        QTest::newRow("no stamp") << true << QByteArray("DELETE FROM TEXT_TERMS_STAMP") << Stale;
        // One of the two tables without the other counts as Stale, not Missing.
        QTest::newRow("stamp table gone") << true << QByteArray("DROP TABLE TEXT_TERMS_STAMP") << Stale;
        QTest::newRow("terms table gone") << true << QByteArray("DROP TABLE TEXT_TERMS") << Stale;
        // Neither the index nor the stamp row is touched here; only the declaration of the terms
        // table differs. NOCASE treats ASCII letters of either case as equal, so its order is no
        // longer the byte order a prefix range needs.
        QTest::newRow("terms in another order")
            << true
            << QByteArray("DROP TABLE TEXT_TERMS; CREATE TABLE TEXT_TERMS (\"Term\" TEXT COLLATE NOCASE PRIMARY KEY, "
                          "\"Rows\" INTEGER NOT NULL) WITHOUT ROWID")
            << Stale;
    }

    void anUnsoundListIsUnknown()
    {
        QFETCH(bool, listed);
        QFETCH(QByteArray, change);
        QFETCH(int, state);
        QTemporaryDir dir;
        // Seed 5 throughout, so the rows of this test differ only in the change made to the same
        // index.
        writeIndex(dir.path(), 5, listed);
        if (!change.isEmpty())
            changeIndex(dir.path(), change);
        const std::unique_ptr<Connection> connection = Connection::ownFor(dir.path());
        QCOMPARE(int(termListState(*connection)), state);
        // No word starts with "zzz", so an empty answer would happen to be right. It must still be
        // unknown, since a caller could not tell that from a sound "no such term".
        for (const char* prefix : {"g", "caf", "zzz"})
            QVERIFY(!termsWithPrefix(*connection, QString::fromUtf8(prefix), 100).known);
        // The search itself does not depend on the list.
        QVERIFY(countArticleText(*connection, QStringLiteral("s*")) > 0);
    }

    void aDamagedTermIsNoTerm_data()
    {
        QTest::addColumn<QByteArray>("change");
        QTest::addColumn<QString>("prefix");
        // SQLite keeps 'many' as text even in an integer column, because it cannot be converted to
        // a number.
        QTest::newRow("rows as text") << QByteArray("UPDATE TEXT_TERMS SET \"Rows\" = 'many' WHERE \"Term\" = 'sort'") << QStringLiteral("so");
        QTest::newRow("no rows") << QByteArray("UPDATE TEXT_TERMS SET \"Rows\" = 0 WHERE \"Term\" = 'sort'") << QStringLiteral("sor");
        // SQLite sorts every blob after every text, so a scan over text values from "s" onward can
        // pass the damaged term by. The prefix must be unknown all the same.
        QTest::newRow("term as bytes") << QByteArray("UPDATE TEXT_TERMS SET \"Term\" = CAST(\"Term\" AS BLOB) WHERE \"Term\" = 'socket'")
                                       << QStringLiteral("s");
        // The bytes are "so" followed by 0xFF, which never occurs in UTF-8. The term therefore
        // sorts after every valid one beginning with "so", at the very end of the prefix's range.
        QTest::newRow("term not UTF-8") << QByteArray("INSERT INTO TEXT_TERMS VALUES (CAST(x'736fff' AS TEXT), 1)") << QStringLiteral("so");
    }

    void aDamagedTermIsNoTerm()
    {
        QFETCH(QByteArray, change);
        QFETCH(QString, prefix);
        QTemporaryDir dir;
        {
            TableFileWriter file(dir.path(), kTextTable);
            file.exec(kTextTableSchema);
            file.exec("INSERT INTO TEXT(rowid, \"Body\") VALUES (1, 'sort socket sockets soap'), (2, 'grid sort')");
            writeTextTerms(file);
            file.commit();
        }
        writeArticles(dir.path(), {1, 2});
        {
            // Shows that the prefix is answered before the damage, so the later failure is due to
            // the change alone. The block closes this connection before the file is rewritten, and
            // a new one reads the result.
            const std::unique_ptr<Connection> connection = Connection::ownFor(dir.path());
            QVERIFY(termsWithPrefix(*connection, prefix, 10).known);
        }
        changeIndex(dir.path(), change);
        const std::unique_ptr<Connection> connection = Connection::ownFor(dir.path());
        QVERIFY(!termsWithPrefix(*connection, prefix, 10).known);
        QVERIFY(termsWithPrefix(*connection, QStringLiteral("gri"), 10).known); // the other terms are sound
    }

    void anIndexOfAnotherTokenizerIsUnknown()
    {
        QTemporaryDir dir;
        {
            TableFileWriter file(dir.path(), kTextTable);
            // With remove_diacritics 0 "café" and "cafe" stay two terms, so a prefix folded by the
            // usual rules would not match what this index holds.
            file.exec("CREATE VIRTUAL TABLE TEXT USING fts5(\"Article ID\" UNINDEXED, \"Document\" UNINDEXED, "
                      "\"Stamp\" UNINDEXED, \"Body\", tokenize = 'unicode61 remove_diacritics 0')");
            file.exec("INSERT INTO TEXT(rowid, \"Body\") VALUES (1, 'café cafe')");
            writeTextTerms(file);
            file.commit();
        }
        writeArticles(dir.path(), {1});
        const std::unique_ptr<Connection> connection = Connection::ownFor(dir.path());
        QVERIFY(!indexTokens(*connection, QStringLiteral("café")));
        QVERIFY(!termsWithPrefix(*connection, QStringLiteral("caf"), 10).known);
        // The list was written after the rows and nothing changed since, so only the tokenizer can
        // make it Stale.
        QCOMPARE(termListState(*connection), TermListState::Stale);
    }

    void theTextCommandKeepsTheListCurrent()
    {
        QTemporaryDir dir;
        writeTextCollection(dir.path(), {{1, "Article", "One", 1, {"Gridlock in Zürich"}},
                                         {2, "Article", "Two", 1, {"A grid of sockets"}}});
        // Opens a new connection on each call, so it sees the file the last step wrote. The text
        // in brackets keeps an unusable list apart from a sound one without matches.
        auto termsOf = [&](const QString& prefix) {
            const std::unique_ptr<Connection> connection = Connection::ownFor(dir.path());
            if (termListState(*connection) != TermListState::Sound)
                return QStringList{QStringLiteral("(unsound)")};
            return termsWithPrefix(*connection, prefix, 100).terms;
        };
        writeTextIndex(dir.path(), false);
        QCOMPARE(termsOf(QStringLiteral("gr")), QStringList({"grid", "gridlock"}));
        // An index an older tool wrote gets its list on the next run, though no PDF changed.
        changeIndex(dir.path(), "DROP TABLE TEXT_TERMS; DROP TABLE TEXT_TERMS_STAMP");
        QCOMPARE(termsOf(QStringLiteral("gr")), QStringList({"(unsound)"}));
        // Adding the missing list must not cost a full rebuild: the run still reports itself as
        // incremental.
        QVERIFY(writeTextIndex(dir.path(), false).incremental);
        QCOMPARE(termsOf(QStringLiteral("gr")), QStringList({"grid", "gridlock"}));
        // An updated document's words come and go with it.
        QTest::qWait(20); // a later modification time for the rewritten PDF
        writeTextCollection(dir.path(), {{1, "Article", "One", 1, {"Gridiron in Zurich"}},
                                         {2, "Article", "Two", 1, {"A grid of sockets"}}});
        const TextIndexReport update = writeTextIndex(dir.path(), false);
        QVERIFY(update.incremental);
        // "gridlock" went with the old text of the first document and "gridiron" came with the
        // new, while "grid" stays because of the second.
        QCOMPARE(termsOf(QStringLiteral("gr")), QStringList({"grid", "gridiron"}));
        // The prefix folds to "zu" and so finds the term of "Zurich", written without the accent
        // in the new text.
        QCOMPARE(termsOf(QStringLiteral("Zü")), QStringList({"zurich"}));
        writeTextIndex(dir.path(), true);
        QCOMPARE(termsOf(QStringLiteral("s")), QStringList({"sockets"}));
    }

    void checkWarnsOfAListThatIsNotCurrent()
    {
        QTemporaryDir dir;
        writeTextCollection(dir.path(), {{1, "Article", "One", 1, {"Gridlock in Zürich"}}});
        writeTextIndex(dir.path(), false);
        // Adds a marker when the check counts any error, so a size of 1 below proves two things:
        // there is one note on the list, and it is a warning rather than an error.
        auto notes = [&] {
            const CheckFindings findings = checkCollection(dir.path());
            QStringList texts;
            for (const CheckFinding& f : findings)
                if (f.kind == FindingKind::TextTerms)
                    texts.append(f.text);
            if (errorCount(findings) != 0)
                texts.append(QStringLiteral("(errors)"));
            return texts;
        };
        QCOMPARE(notes(), QStringList());
        changeIndex(dir.path(), "UPDATE TEXT_TERMS_STAMP SET \"Structure\" = x'00'");
        // The size is compared before first() is called, which must not be used on an empty list.
        QCOMPARE(notes().size(), 1);
        QVERIFY2(notes().first().contains(QLatin1String("does not belong")), qPrintable(notes().first()));
        changeIndex(dir.path(), "DROP TABLE TEXT_TERMS; DROP TABLE TEXT_TERMS_STAMP");
        QCOMPARE(notes().size(), 1);
        QVERIFY2(notes().first().contains(QLatin1String("no list")), qPrintable(notes().first()));
        // A plain run of the text command is enough to clear the warning.
        writeTextIndex(dir.path(), false);
        QCOMPARE(notes(), QStringList());
    }
};

QTEST_MAIN(TestTextTerms)
#include "test_text_terms.moc"
