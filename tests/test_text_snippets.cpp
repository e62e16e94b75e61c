// Our snippet function against the engine's snippet(): with each phrase its
// own group it gives exactly the engine's text for random indexes and random
// searches; with a prefix spelt out as the index's terms, one group, exactly
// the engine's snippet for the prefix itself. And the Find list's snippets
// are the same whether the prefix is spelt out or the engine expands it.
#include "Dice.h"
#include "collection/CollectionWriter.h"
#include "collection/TextIndexBuild.h"
#include "data/Connection.h"
#include "data/TableFileWriter.h"
#include "fulltext/SearchExpression.h"
#include "fulltext/TextIndex.h"
#include "fulltext/TextSearch.h"
#include "fulltext/TextSnippetWindow.h"
#include "fulltext/TextSnippets.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vantry;
using namespace vantry::testing;

namespace {

// The dice of a case, mixed from its seed in this file's own way.
Dice diceFor(quint64 seed) { return Dice(seed * 6364136223846793005u + 1442695040888963407u); }

// Few words, so that a window holds several instances; sharing beginnings, so
// that a prefix expands to several terms.
const QStringList Words = {"grid", "gridlock", "Grid",   "gridded", "café", "CAFE", "cafés", "sort",  "sorted",
                           "so",   "socket",   "the",    "a",       "of",   "x1",   "zürich", "zurich", "print",
                           "font", "fonts",    "résumé", "uber-alles"};
// What may follow a word: sentence ends, blanks of several kinds.
const QStringList Gaps = {" ", " ", " ", " ", ". ", ": ", ".\n", ",  ", " - ", "\t", ".", "... "};

// Taking the smaller of two draws favours the front of the list. With 22 words, "grid" comes up in
// 43 of 484 pairs of draws and "uber-alles" in 1, so the words sharing a beginning turn up often
// in both texts and searches. The order of the two draws doesn't matter, as the minimum is the
// same either way.
QString word(Dice& dice) { return Words[std::min(dice.below(int(Words.size())), dice.below(int(Words.size())))]; }

QString body(Dice& dice)
{
    // One body in six has no words. Of the rest a third are long, 20 to 139 words, so that a
    // 16-token window has to leave text out; the others have 1 to 25 words, and many of those fit
    // a window whole.
    const int length = dice.below(6) == 0 ? 0 : dice.below(3) == 0 ? 20 + dice.below(120) : 1 + dice.below(25);
    // Leading blanks put the first token past the start of the text; with a length of 0 they make
    // a body of blanks only.
    QString text = dice.below(5) == 0 ? QStringLiteral("  ") : QString();
    // Each word brings its gap, the last one too, so a body with words ends in a blank or
    // punctuation. The "." gap has no blank after it, giving runs such as "grid.sort".
    for (int w = 0; w < length; ++w)
        text += word(dice) + Gaps[dice.below(int(Gaps.size()))];
    return text;
}

// A TEXT.DB with its term list, and ARTICLE; `schema` may index a second column.
void writeIndex(const QString& dir, quint64 seed, const char* schema)
{
    // The seed alone decides the rows, so two calls with the same seed and schema write the same
    // index; findSnippetsDoNotDependOnTheTermList() builds on that.
    Dice dice = diceFor(seed);
    TableFileWriter file(dir, kTextTable);
    file.exec(schema);
    QList<ArticleRow> articles;
    {
        // The inner block ends the insert statement's life before the term list is written and the
        // file committed.
        Statement insert = file.prepare("INSERT INTO TEXT(rowid, \"Article ID\", \"Document\", \"Stamp\", \"Body\") "
                                        "VALUES (?, ?, ?, '', ?)");
        const int rows = 10 + dice.below(50);
        for (int r = 1; r <= rows; ++r) {
            insert.bind(1, qint64(r));
            // The row's number serves as rowid, Article ID and the id in ARTICLE alike, so that
            // the three agree.
            insert.bind(2, qint64(r));
            insert.bind(3, word(dice) + QLatin1Char(' ') + word(dice));
            insert.bind(4, body(dice));
            file.insert(insert);
            ArticleRow a;
            a.id = r;
            a.type = QStringLiteral("Article");
            a.title = QStringLiteral("Article %1").arg(r);
            a.issue = 1;
            a.author1 = 1;
            articles.append(a);
        }
    }
    // Comes after the inserts, since the term list has to cover every row, and before the commit,
    // so that it goes into the same file.
    writeTextTerms(file);
    file.commit();
    writeArticleTable(dir, articles);
}

// One to three letters and a star: "sort" cut to two gives "so*", which also covers "sorted", "so"
// and "socket". A shorter word is taken whole, so "a" always gives "a*".
QString prefixOf(Dice& dice) { return word(dice).left(1 + dice.below(3)) + QLatin1Char('*'); }

QString randomSearch(Dice& dice)
{
    // All three words are drawn whatever the case, in separate declarators, so their order is
    // fixed.
    const QString w1 = word(dice), w2 = word(dice), w3 = word(dice);
    switch (dice.below(10)) {
    case 0: return w1;
    case 1: return w1 + QLatin1Char(' ') + w2;
    case 2: return w1 + QLatin1Char(' ') + w2 + QLatin1Char(' ') + w3;
    case 3: return QLatin1Char('"') + w1 + QLatin1Char(' ') + w2 + QLatin1Char('"');
    case 4: return QLatin1Char('"') + w1 + QLatin1Char(' ') + w1 + QLatin1Char('"') + QLatin1Char(' ') + w1; // overlapping
    case 5: return prefixOf(dice);
    case 6: return prefixOf(dice) + QLatin1Char(' ') + w1;
    // A phrase whose last word is a prefix: "grid" and "socket" give "grid so"*, with the star
    // outside the quotes.
    case 7: return QLatin1Char('"') + w1 + QLatin1Char(' ') + w2.left(2) + QStringLiteral("\"*");
    case 8: return w1 + QLatin1Char(' ') + w1;
    default: return QLatin1Char('"') + w1 + QLatin1Char(' ') + w2 + QLatin1Char(' ') + w3 + QLatin1Char('"') + QLatin1Char(' ') + w2;
    }
}

// Each matching row's snippet of `column` by the engine and by ours, for the same expression.
void compareUngrouped(Connection& connection, const QString& expression, int column)
{
    // Both functions run in one statement on the same row with the same numbered parameters, so a
    // difference can only come from the functions themselves.
    Statement both = connection.prepare(
        QStringLiteral("SELECT rowid, snippet(TEXT, ?2, ?3, ?4, '…', 16), vantry_snippet(TEXT, ?2, ?3, ?4, '…', 16, ?5) "
                       "FROM TEXT WHERE TEXT MATCH ?1"));
    both.bind(1, expression);
    // A negative column leaves the choice of column to the function, as the engine's snippet()
    // defines it.
    both.bind(2, qint64(column));
    both.bind(3, QStringLiteral("["));
    both.bind(4, QStringLiteral("]"));
    both.bind(5, QString()); // no groups: each phrase its own
    // QVERIFY2 returns from this helper alone, not from the test, so a caller in a loop has to ask
    // QTest::currentTestFailed() to stop.
    while (both.step(QString()))
        QVERIFY2(both.text(1) == both.text(2),
                 qPrintable(QStringLiteral("%1 in row %2:\n engine %3\n ours   %4")
                                .arg(expression)
                                .arg(both.integer(0))
                                .arg(both.text(1), both.text(2))));
}

QHash<qint64, QString> snippetsOf(Connection& connection, const QString& call, const QString& expression,
                                  const QString& groups)
{
    QHash<qint64, QString> snippets;
    // `call` becomes part of the SELECT list and has to use ?2, which is bound below whether or
    // not the snippet function needs it. Only the first column after rowid is read.
    Statement read = connection.prepare(QStringLiteral("SELECT rowid, %1 FROM TEXT WHERE TEXT MATCH ?1").arg(call));
    read.bind(1, expression);
    read.bind(2, groups);
    while (read.step(QString()))
        snippets.insert(read.integer(0), read.text(1));
    return snippets;
}

// The engine's snippets of every row matching `terms`.
QHash<qint32, QString> engineSnippets(Connection& connection, const QStringList& terms)
{
    QHash<qint32, QString> snippets;
    Statement read = connection.prepare(
        QStringLiteral("SELECT rowid, snippet(TEXT, %1, '[', ']', '…', 16) FROM TEXT WHERE TEXT MATCH ?1").arg(kTextBodyColumn));
    // Terms separated by blanks must all match, the engine's implicit AND.
    read.bind(1, terms.join(QLatin1Char(' ')));
    while (read.step(QString()))
        snippets.insert(qint32(read.integer(0)), read.text(1));
    return snippets;
}

// Checks snippets made from the row texts of `ids` against those the engine makes from its index.
// `ids` has to include every row that can match, or the comparison of the row sets fails.
void compareTokenized(Connection& connection, const QString& text, const QList<qint32>& ids)
{
    const QStringList terms = searchTerms(text);
    if (terms.isEmpty())
        return;
    QHash<qint32, QString> ours;
    QVERIFY(tokenizedSnippets(connection, terms, ids, {"[", "]", "…", 16}, ours));
    const QHash<qint32, QString> engine = engineSnippets(connection, terms);
    // The loop below walks the engine's rows only; a row that only ours found would go unnoticed
    // without this.
    QCOMPARE(QSet<qint32>(ours.keyBegin(), ours.keyEnd()), QSet<qint32>(engine.keyBegin(), engine.keyEnd()));
    for (auto it = engine.cbegin(); it != engine.cend(); ++it)
        QVERIFY2(ours.value(it.key()) == it.value(), qPrintable(QStringLiteral("%1 in row %2:\n engine %3\n ours   %4")
                                                                    .arg(text)
                                                                    .arg(it.key())
                                                                    .arg(it.value(), ours.value(it.key()))));
}

} // namespace

// Each test writes its index to a temporary directory of its own and then opens a connection on
// it, so no state passes between tests. Qt Test calls a _data function first and then runs the
// test of the same name once for each row it added.
class TestTextSnippets : public QObject {
    Q_OBJECT

private slots:
    void snippetsAreTheEngines_data()
    {
        QTest::addColumn<QByteArray>("schema");
        QTest::addColumn<quint64>("seed");
        const QByteArray plain = kTextTableSchema;
        QByteArray twoColumns = plain;
        // Dropping UNINDEXED makes the Document column searchable too. The test recognises this
        // schema by the absence of the same piece of text, so the two have to stay in step.
        twoColumns.replace("\"Document\" UNINDEXED", "\"Document\"");
        for (quint64 seed = 1; seed <= 8; ++seed) {
            QTest::newRow(qPrintable(QStringLiteral("one column %1").arg(seed))) << plain << seed;
            // Seeds 51 to 58 here against 1 to 8 above, so the two-column cases get other indexes
            // and other searches.
            QTest::newRow(qPrintable(QStringLiteral("two columns %1").arg(seed))) << twoColumns << seed + 50;
        }
    }

    void snippetsAreTheEngines()
    {
        QFETCH(QByteArray, schema);
        QFETCH(quint64, seed);
        QTemporaryDir dir;
        writeIndex(dir.path(), seed, schema.constData());
        const std::unique_ptr<Connection> connection = Connection::ownFor(dir.path());
        registerSnippetFunction(*connection);
        // The offset keeps the searches from repeating the draws that made the index.
        Dice dice = diceFor(seed + 1000);
        const bool twoColumns = !schema.contains("\"Document\" UNINDEXED");
        for (int round = 0; round < 40; ++round) {
            const QString expression = searchExpression(randomSearch(dice));
            // With two indexed columns about half the rounds let the function pick the column;
            // with one, the body is always named and no die is thrown for it.
            const int column = twoColumns && dice.below(2) == 0 ? -1 : kTextBodyColumn;
            compareUngrouped(*connection, expression, column);
            if (QTest::currentTestFailed())
                return;
        }
    }

    void aSpeltPrefixScoresAsThePrefix_data()
    {
        QTest::addColumn<quint64>("seed");
        for (quint64 seed = 1; seed <= 10; ++seed)
            QTest::newRow(qPrintable(QStringLiteral("index %1").arg(seed))) << seed;
    }

    void aSpeltPrefixScoresAsThePrefix()
    {
        QFETCH(quint64, seed);
        QTemporaryDir dir;
        writeIndex(dir.path(), seed, kTextTableSchema);
        const std::unique_ptr<Connection> connection = Connection::ownFor(dir.path());
        registerSnippetFunction(*connection);
        Dice dice = diceFor(seed + 2000);
        int spelt = 0;
        for (int round = 0; round < 40; ++round) {
            QString text = prefixOf(dice);
            // Half the searches are a lone prefix; the others add a plain word or a second prefix,
            // so that spelt-out groups also stand beside other phrases.
            if (dice.below(2) == 0)
                text += QLatin1Char(' ') + (dice.below(2) == 0 ? word(dice) : prefixOf(dice));
            const QStringList terms = searchTerms(text);
            const ExpandedSearch expanded = expandPrefixes(*connection, terms, 64);
            if (expanded.expression.isEmpty())
                continue; // a prefix of no term
            ++spelt;
            const QString marks = QStringLiteral("TEXT, %1, '[', ']', '…', 16").arg(kTextBodyColumn);
            // The engine's snippet() has no use for groups, so ?2 is selected as an extra column
            // merely to give the parameter a place; the snippet stays in column 1.
            const QHash<qint64, QString> engine =
                snippetsOf(*connection, QStringLiteral("snippet(%1), ?2").arg(marks), terms.join(QLatin1Char(' ')), {});
            // Here the expression holds the index's own terms instead of the prefix, and the
            // groups tell vantry_snippet which phrases came from one prefix and count as one.
            const QHash<qint64, QString> ours = snippetsOf(
                *connection, QStringLiteral("vantry_snippet(%1, ?2)").arg(marks), expanded.expression, expanded.groups);
            // The loop goes over the engine's rows, so a row too many on our side shows only in
            // the sizes.
            QCOMPARE(ours.size(), engine.size());
            for (auto it = engine.cbegin(); it != engine.cend(); ++it)
                QVERIFY2(ours.value(it.key()) == it.value(),
                         qPrintable(QStringLiteral("%1 (%2) in row %3:\n engine %4\n ours   %5")
                                        .arg(text, expanded.expression)
                                        .arg(it.key())
                                        .arg(it.value(), ours.value(it.key()))));
        }
        // Rounds without an expansion are skipped, so this makes sure that more than 10 of the 40
        // were really compared.
        QVERIFY(spelt > 10);
    }

    void snippetsFromTheTextAreTheEngines_data()
    {
        QTest::addColumn<quint64>("seed");
        for (quint64 seed = 1; seed <= 10; ++seed)
            QTest::newRow(qPrintable(QStringLiteral("index %1").arg(seed))) << seed + 300;
    }

    void snippetsFromTheTextAreTheEngines()
    {
        QFETCH(quint64, seed);
        QTemporaryDir dir;
        writeIndex(dir.path(), seed, kTextTableSchema);
        const std::unique_ptr<Connection> connection = Connection::ownFor(dir.path());
        QList<qint32> ids;
        // writeIndex() makes 10 to 59 rows numbered from 1, so 0 and 60 to 70 never exist.
        for (qint32 id = 0; id <= 70; ++id) // every row, and some that are none
            ids.append(id);
        Dice dice = diceFor(seed);
        for (int round = 0; round < 40 && !QTest::currentTestFailed(); ++round)
            compareTokenized(*connection, randomSearch(dice), ids);
    }

    void snippetsOfLongWordsAreTheEngines()
    {
        // The engine keeps 32,768 bytes of a token, in the text and in a search.
        const QString longWord = QString(33000, QLatin1Char('a')) + QStringLiteral("b");
        QTemporaryDir dir;
        {
            TableFileWriter file(dir.path(), kTextTable);
            file.exec(kTextTableSchema);
            Statement insert = file.prepare("INSERT INTO TEXT(rowid, \"Body\") VALUES (?, ?)");
            // In the first row the "b" lies past the limit, and in the second the "c" does, so
            // both long words are kept as the same 32,768 letters. The third is long in two-byte
            // letters: 40,000 of them take 80,000 bytes of UTF-8.
            const QStringList bodies = {QStringLiteral("a short one: ") + longWord + QStringLiteral(" and after"),
                                        QStringLiteral("aa ") + QString(32768, QLatin1Char('a')) + QStringLiteral("c aaa"),
                                        QString(40000, QChar(0xE9)) + QStringLiteral(" é")};
            for (int i = 0; i < bodies.size(); ++i) {
                insert.bind(1, qint64(i + 1));
                insert.bind(2, bodies[i]);
                file.insert(insert);
            }
            file.commit();
        }
        const std::unique_ptr<Connection> connection = Connection::ownFor(dir.path());
        // The searches lie on both sides of the limit: 32,768 letters exactly, 32,770 with a star,
        // and 16,385 two-byte letters, which are 32,770 bytes as typed. The short prefixes have to
        // find the cut tokens as well.
        for (const QString& text : {longWord, longWord.left(32768), longWord.left(40) + QLatin1Char('*'), QStringLiteral("a*"),
                                    QStringLiteral("\"short one\" a*"), longWord.left(32770) + QLatin1Char('*'),
                                    QStringLiteral("e*"), QString(16385, QChar(0xE9)) + QLatin1Char('*')})
            compareTokenized(*connection, text, {1, 2, 3});
    }

    void findSnippetsDoNotDependOnTheTermList()
    {
        QTemporaryDir dir;
        writeIndex(dir.path(), 77, kTextTableSchema);
        QTemporaryDir unlisted;
        writeIndex(unlisted.path(), 77, kTextTableSchema);
        {
            // Opens the index just written a second time, to take away its term list; the rows
            // stay equal to those in `dir`.
            TableFileWriter file(unlisted.path(), kTextTable, textIndexFile(unlisted.path()));
            file.exec("DROP TABLE TEXT_TERMS");
            file.commit();
        }
        const std::unique_ptr<Connection> listed = Connection::ownFor(dir.path());
        const std::unique_ptr<Connection> walked = Connection::ownFor(unlisted.path());
        // No word begins with "nothing", so that search compares two empty results; the last one
        // is a phrase ending in a prefix.
        for (const char* text : {"g*", "gri*", "so* grid", "caf* s*", "zu*", "x*", "nothing*", "\"grid s\"*"}) {
            const TextMatches a = searchArticleText(*listed, QString::fromUtf8(text), 30);
            const TextMatches b = searchArticleText(*walked, QString::fromUtf8(text), 30);
            QCOMPARE(a.total, b.total);
            QCOMPARE(a.first.size(), b.first.size());
            for (qsizetype i = 0; i < a.first.size(); ++i) {
                // Compared position by position, so the order of the articles has to agree too.
                QCOMPARE(a.first[i].articleId, b.first[i].articleId);
                QCOMPARE(a.first[i].snippet, b.first[i].snippet);
                // Two empty snippets would pass as equal, so each must also have text.
                QVERIFY(!a.first[i].snippet.isEmpty());
            }
        }
    }
};

// Runs the tests with a QCoreApplication, without needing a display. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestTextSnippets)
#include "test_text_snippets.moc"
