// The text index's own ranking against the engine's: on random small indexes
// and random searches (words, several words, phrases, prefixes, hostile texts)
// the counts, the order and the BM25 values equal what the engine's
// "ORDER BY rank, rowid" gives, in one stretch and in several.
#include "Dice.h"
#include "collection/CollectionWriter.h"
#include "collection/TextIndexBuild.h"
#include "data/Connection.h"
#include "data/TableFileWriter.h"
#include "fulltext/SearchExpression.h"
#include "fulltext/TextIndex.h"
#include "fulltext/TextRanker.h"
#include "fulltext/TextSearch.h"
#include "platform/Error.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace vantry;
using namespace vantry::testing;

namespace {

// The dice of a case, mixed from its seed in this file's own way.
Dice diceFor(quint64 seed) { return Dice(seed * 2654435761u + 1); }

// Few words, so that they meet often, some differing only in case or accents.
const QStringList Words = {"grid",  "gridmaster", "gridlock", "café",  "CAFE",  "zürich", "sort", "socket",
                           "print", "font",       "the",      "a",     "of",    "résumé", "x1",  "øre",
                           "Grid",  "sorting",    "sockets",  "fonts", "tipps", "münchen"};

QString word(Dice& dice)
{
    // Skewed: the first words far more often than the last.
    const int a = dice.below(int(Words.size()));
    const int b = dice.below(int(Words.size()));
    return Words[std::min(a, b)];
}

struct Corpus {
    QStringList bodies;
    QStringList documents; // indexed only where the schema says so
    QList<qint64> ids;
    bool optimized = false; // one segment
};

// Whether TEXT.DB lists its terms for prefixes, and whether the list is still the index's.
enum class TermList { Absent, Listed, Stale };

// A TEXT.DB and an ARTICLE table in `dir`: ids with gaps, empty bodies, long ones,
// punctuation; some rows deleted again, the index optimized or left in pieces.
// With a term list, also words sharing a prefix with a hundred others. With a
// page size, leaf pages that small: doclists and position lists over many pages.
Corpus writeCorpus(const QString& dir, quint64 seed, const char* schema, int unlistedEvery = 0,
                   TermList terms = TermList::Absent, int pageSize = 0)
{
    Dice dice = diceFor(seed);
    Corpus corpus;
    const int rows = 20 + dice.below(180);
    qint64 id = 1 + dice.below(5);
    for (int r = 0; r < rows; ++r) {
        const int length = dice.below(8) == 0 ? 0 : dice.below(6) == 0 ? 100 + dice.below(300) : 1 + dice.below(40);
        QStringList body;
        for (int w = 0; w < length; ++w)
            body.append(word(dice) + (dice.below(9) == 0 ? QStringLiteral(", ") : QString()));
        if (terms != TermList::Absent && dice.below(3) == 0)
            body.append(QStringLiteral("zz%1").arg(dice.below(120)));
        for (int z = 0; terms != TermList::Absent && r == 0 && z < 120; ++z)
            body.append(QStringLiteral("zz%1").arg(z));
        corpus.bodies.append(body.join(QLatin1Char(' ')));
        corpus.ids.append(id);
        id += 1 + (dice.below(4) == 0 ? dice.below(1000) : 0);
    }
    if (dice.below(3) == 0)
        corpus.ids.last() = 2000000000; // far from the others
    QList<ArticleRow> articles;
    for (qint64 articleId : corpus.ids) {
        if (unlistedEvery > 0 && articles.size() % unlistedEvery == unlistedEvery - 1 && dice.below(2) == 0)
            continue; // the index is older than the tables: they no longer list this article
        ArticleRow a;
        a.id = qint32(articleId);
        a.type = QStringLiteral("Article");
        a.title = QStringLiteral("Article %1").arg(articleId);
        a.issue = 1;
        a.author1 = 1;
        articles.append(a);
    }
    writeArticleTable(dir, articles);
    TableFileWriter file(dir, kTextTable);
    file.exec(schema);
    if (pageSize > 0)
        file.exec("INSERT INTO TEXT(TEXT, rank) VALUES('pgsz', " + QByteArray::number(pageSize) + ")");
    {
        Statement insert = file.prepare("INSERT INTO TEXT(rowid, \"Article ID\", \"Document\", \"Stamp\", \"Body\") "
                                        "VALUES (?, ?, ?, '', ?)");
        for (qsizetype i = 0; i < corpus.ids.size(); ++i) {
            insert.bind(1, corpus.ids[i]);
            insert.bind(2, corpus.ids[i]);
            corpus.documents.append(word(dice) + QLatin1Char(' ') + word(dice));
            insert.bind(3, corpus.documents.last());
            insert.bind(4, corpus.bodies[i]);
            file.insert(insert);
        }
    }
    if (terms == TermList::Stale)
        writeTextTerms(file);
    for (int d = dice.below(4) + (terms == TermList::Stale); d > 0; --d)
        file.exec("DELETE FROM TEXT WHERE rowid = " + QByteArray::number(corpus.ids[dice.below(int(corpus.ids.size()))]));
    corpus.optimized = dice.below(2) == 0;
    if (corpus.optimized)
        file.exec("INSERT INTO TEXT(TEXT) VALUES('optimize')");
    if (terms == TermList::Listed)
        writeTextTerms(file);
    file.commit();
    return corpus;
}

QString randomSearch(Dice& dice)
{
    const QString w1 = word(dice);
    const QString w2 = word(dice);
    const QString w3 = word(dice);
    const QString w4 = word(dice);
    const auto phrase = [](const QStringList& words) { return QLatin1Char('"') + words.join(QLatin1Char(' ')) + QLatin1Char('"'); };
    switch (dice.below(16)) {
    case 0: return w1;
    case 1: return w1 + QLatin1Char(' ') + w2;
    case 2: return w1 + QLatin1Char(' ') + w2 + QLatin1Char(' ') + w3;
    case 3: return QLatin1Char('"') + w1 + QLatin1Char(' ') + w2 + QLatin1Char('"');
    case 4: return w1.left(1 + dice.below(3)) + QLatin1Char('*');
    case 5: return QLatin1Char('"') + w1 + QLatin1Char(' ') + w2.left(2) + QStringLiteral("\"* ") + w3;
    case 6: return w1 + QLatin1Char(' ') + w1; // the same phrase twice
    case 7: return w1.toUpper() + QStringLiteral(" \"") + w2 + QLatin1Char(' ') + w3; // a phrase not closed
    case 8: return phrase({w1, w1}); // overlapping instances: "a a" is twice in "a a a"
    case 9: return phrase({w1, w2, w1});
    case 10: return phrase({w1, w2, w3});
    case 11: return phrase({w1, w2, w3, w4});
    case 12: return phrase({w1, w2}) + QLatin1Char(' ') + w3;
    case 13: return phrase({w1, w2}) + QLatin1Char(' ') + phrase({w3.toUpper(), w4});
    case 14: return w1 + QLatin1Char('-') + w2 + (dice.below(2) ? QLatin1Char('-') + w3 : QString()) + QLatin1Char(' ') + w4;
    default: return phrase({w1, QStringLiteral("nothingatall")}) + QLatin1Char(' ') + w2;
    }
}

// The engine's ranking; `listed`: of the articles ARTICLE lists, as the main window walks them.
std::vector<RankedText> engineRanking(Connection& connection, const QString& text, bool listed = false)
{
    std::vector<RankedText> rows;
    const QString expression = searchExpression(text);
    if (expression.isEmpty())
        return rows;
    Statement ranked = connection.prepare(
        listed ? QStringLiteral("SELECT TEXT.rank, TEXT.rowid FROM TEXT JOIN ARTICLE ON ARTICLE.\"Article ID\" = TEXT.rowid "
                                "WHERE TEXT MATCH ?1 ORDER BY TEXT.rank, TEXT.rowid")
               : QStringLiteral("SELECT rank, rowid FROM TEXT WHERE TEXT MATCH ?1 ORDER BY rank, rowid"));
    ranked.bind(1, expression);
    while (ranked.step(QString()))
        rows.push_back({ranked.real(0), ranked.integer(1)});
    return rows;
}

// The first difference between two rankings, or the empty text.
QString difference(const std::vector<RankedText>& ours, const std::vector<RankedText>& theirs)
{
    for (size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i)
        if (ours[i].id != theirs[i].id || std::abs(ours[i].rank - theirs[i].rank) > 1e-12 * std::abs(theirs[i].rank))
            return QStringLiteral("row %1: ours %2 (%3), the engine's %4 (%5)")
                .arg(i)
                .arg(ours[i].id)
                .arg(ours[i].rank, 0, 'g', 17)
                .arg(theirs[i].id)
                .arg(theirs[i].rank, 0, 'g', 17);
    if (ours.size() != theirs.size())
        return QStringLiteral("%1 rows, the engine's %2").arg(ours.size()).arg(theirs.size());
    return {};
}

} // namespace

class TestTextRanking : public QObject {
    Q_OBJECT

private slots:
    void ranksAsTheEngineDoes_data()
    {
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<TermList>("terms");
        QTest::addColumn<int>("pageSize"); // 0: the engine's own
        const QString plain = QString::fromLatin1(kTextTableSchema);
        // Without document sizes only the engine can rank: the answers must be the same.
        QString sizeless = plain;
        sizeless.replace(QStringLiteral("tokenize ="), QStringLiteral("columnsize = 0, tokenize ="));
        for (quint64 seed = 1; seed <= 12; ++seed)
            QTest::addRow("index %llu", seed) << seed << plain << TermList::Absent << 0;
        QTest::addRow("no document sizes") << quint64(99) << sizeless << TermList::Absent << 0;
        // Instances in two columns: a row's positions change column in the middle.
        QString twoColumns = plain;
        twoColumns.replace(QStringLiteral("\"Document\" UNINDEXED"), QStringLiteral("\"Document\""));
        for (quint64 seed = 20; seed <= 22; ++seed)
            QTest::addRow("two indexed columns %llu", seed) << seed << twoColumns << TermList::Absent << 0;
        // A tokenizer that keeps accents: a phrase must be split as this index splits it.
        QString ascii = plain;
        ascii.replace(QStringLiteral("'unicode61 remove_diacritics 2'"), QStringLiteral("'ascii'"));
        for (quint64 seed = 30; seed <= 31; ++seed)
            QTest::addRow("another tokenizer %llu", seed) << seed << ascii << TermList::Absent << 0;
        // Prefixes spelt out as the terms the index lists, where the list is still the index's.
        for (quint64 seed = 40; seed <= 45; ++seed)
            QTest::addRow("terms listed %llu", seed) << seed << plain << TermList::Listed << 0;
        for (quint64 seed = 46; seed <= 47; ++seed)
            QTest::addRow("terms listed before a change %llu", seed) << seed << plain << TermList::Stale << 0;
        QTest::addRow("terms listed, no document sizes") << quint64(48) << sizeless << TermList::Listed << 0;
        // Leaf pages of a few dozen bytes: a term's rows over many pages, pages on which
        // no row begins, a row's id ending its page, position lists running over pages.
        const int small[] = {32, 64, 200};
        for (quint64 seed = 50; seed <= 61; ++seed)
            QTest::addRow("small pages %llu", seed) << seed << plain << TermList::Absent << small[seed % 3];
        for (quint64 seed = 62; seed <= 64; ++seed)
            QTest::addRow("small pages, two indexed columns %llu", seed) << seed << twoColumns << TermList::Absent
                                                                         << small[seed % 3];
        for (quint64 seed = 65; seed <= 70; ++seed)
            QTest::addRow("small pages, terms listed %llu", seed) << seed << plain << TermList::Listed << small[seed % 3];
    }

    void ranksAsTheEngineDoes()
    {
        QFETCH(quint64, seed);
        QFETCH(QString, schema);
        QFETCH(TermList, terms);
        QFETCH(int, pageSize);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const Corpus corpus = writeCorpus(dir.path(), seed, schema.toUtf8().constData(), 0, terms, pageSize);
        const auto connection = Connection::ownFor(dir.path());
        TextRanker one(*connection, 1);
        TextRanker several(*connection, 1 + int(seed % 5) + 1);
        Dice dice = diceFor(seed + 1000);
        QStringList searches = {QStringLiteral("\"grid"), QStringLiteral("NEAR(grid sort)"), QStringLiteral("grid OR sort"),
                                QStringLiteral("-grid"), QStringLiteral("Body:grid"), QStringLiteral("^grid"),
                                QStringLiteral("(grid) AND"), QStringLiteral("\"\" grid"), QStringLiteral("*"),
                                QStringLiteral("g*"), QStringLiteral("cafe café"), QStringLiteral("nothingatall"),
                                QStringLiteral("grid") + QChar(0) + QStringLiteral("sort"),
                                // prefixes of one term, of a dozen, of more than a search spells out, of none
                                QStringLiteral("zz11*"), QStringLiteral("zz1*"), QStringLiteral("zz*"),
                                QStringLiteral("zzz*"), QStringLiteral("zz5* grid"), QStringLiteral("so* \"the a\" zz*"),
                                QStringLiteral("g* so*"), QStringLiteral("\"grid so\"*"), QStringLiteral("caf* ZÜ*")};
        for (int i = 0; i < 45; ++i)
            searches.append(randomSearch(dice));
        // Phrases from one column into the next, where both are indexed: never a match.
        for (int i = 0; i < 3; ++i) {
            const qsizetype row = dice.below(int(corpus.bodies.size()));
            const QString body = corpus.bodies[row].section(QLatin1Char(' '), 0, 1);
            searches.append(QLatin1Char('"') + corpus.documents[row] + QLatin1Char(' ') + body + QLatin1Char('"'));
            searches.append(QLatin1Char('"') + corpus.documents[row].section(QLatin1Char(' '), 1) + QLatin1Char(' ')
                            + body.section(QLatin1Char(' '), 0, 0) + QLatin1Char('"'));
        }
        for (const QString& text : searches) {
            const std::vector<RankedText> theirs = engineRanking(*connection, text);
            for (TextRanker* ranker : {&one, &several}) {
                QCOMPARE(ranker->count(text), int(theirs.size()));
                const std::vector<RankedText> ours = ranker->page(text, 0, 100000);
                const QString diff = difference(ours, theirs);
                QVERIFY2(diff.isEmpty(), qPrintable(text + QStringLiteral(": ") + diff));
            }
            // Pages of any size, asked in any order, are pieces of the one ranking.
            const int size = 1 + dice.below(7);
            std::vector<RankedText> pieces;
            for (int offset = int(theirs.size()) / size * size; offset >= 0; offset -= size) {
                const std::vector<RankedText> page = several.page(text, offset, size);
                pieces.insert(pieces.begin(), page.begin(), page.end());
            }
            const QString diff = difference(pieces, theirs);
            QVERIFY2(diff.isEmpty(), qPrintable(text + QStringLiteral(" in pages: ") + diff));
        }
        // One segment of an index with document sizes is read directly, every page of it.
        if (corpus.optimized && !schema.contains(QStringLiteral("columnsize = 0"))) {
            QVERIFY(one.readsDirectly());
            QVERIFY(several.readsDirectly());
        }
    }

    // With an index older than the tables, the Find list counts and numbers the
    // matches as the main window walks them: only articles ARTICLE lists, each once.
    void anOlderIndexCountsOnlyListedArticles_data()
    {
        QTest::addColumn<QString>("schema");
        QString sizeless = QString::fromLatin1(kTextTableSchema);
        sizeless.replace(QStringLiteral("tokenize ="), QStringLiteral("columnsize = 0, tokenize ="));
        QTest::newRow("ranked here") << QString::fromLatin1(kTextTableSchema);
        QTest::newRow("ranked by the engine") << sizeless;
    }

    void anOlderIndexCountsOnlyListedArticles()
    {
        QFETCH(QString, schema);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        writeCorpus(dir.path(), 5, schema.toUtf8().constData(), 3);
        const auto connection = Connection::ownFor(dir.path());
        TextRanker ranker(*connection, 2);
        for (const QString& text : {QStringLiteral("grid"), QStringLiteral("the a"), QStringLiteral("so*")}) {
            const std::vector<RankedText> walked = engineRanking(*connection, text, true);
            QVERIFY(walked.size() < engineRanking(*connection, text).size());
            QCOMPARE(searchArticleText(ranker, text, 5, 0).total, int(walked.size()));
            QList<qint32> listed;
            for (int offset = 0; offset < int(walked.size()) + 7; offset += 7)
                for (const TextMatch& m : rankedArticleText(ranker, text, offset, 7))
                    listed.append(m.articleId);
            QCOMPARE(listed.size(), qsizetype(walked.size()));
            for (qsizetype i = 0; i < listed.size(); ++i)
                QCOMPARE(listed[i], qint32(walked[size_t(i)].id));
        }
    }

    // A newer search stops one under way, also where the engine walks a phrase in one step.
    void aStopEndsTheSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one word") << QStringLiteral("grid");
        QTest::newRow("a prefix") << QStringLiteral("so*");
    }

    void aStopEndsTheSearch()
    {
        QFETCH(QString, text);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        writeCorpus(dir.path(), 3, kTextTableSchema);
        const auto connection = Connection::ownFor(dir.path());
        TextRanker ranker(*connection, 1);
        QVERIFY(ranker.count(QStringLiteral("sort")) > 0); // lengths read before the stop
        bool stopped = false;
        ranker.stopWhen([&stopped] { return stopped; });
        stopped = true;
        QVERIFY_THROWS_EXCEPTION(Error, ranker.count(text));
        stopped = false;
        QCOMPARE(ranker.count(text), int(engineRanking(*connection, text).size()));
    }

    // What the Find window shows comes in the ranking's order, joined with the articles.
    void pagesOfMatchesFollowTheRanking()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        writeCorpus(dir.path(), 7, kTextTableSchema);
        const auto connection = Connection::ownFor(dir.path());
        TextRanker ranker(*connection, 3);
        const std::vector<RankedText> theirs = engineRanking(*connection, QStringLiteral("grid"));
        QVERIFY(theirs.size() > 10);
        const TextMatches first = searchArticleText(ranker, QStringLiteral("grid"), 10, 0);
        QCOMPARE(first.total, int(theirs.size()));
        QCOMPARE(first.first.size(), 10);
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(first.first[i].articleId, qint32(theirs[size_t(i)].id));
            QCOMPARE(first.first[i].title, QStringLiteral("Article %1").arg(theirs[size_t(i)].id));
        }
        const QList<TextMatch> next = rankedArticleText(ranker, QStringLiteral("grid"), 10, 5);
        QCOMPARE(next.size(), 5);
        QCOMPARE(next[0].articleId, qint32(theirs[10].id));
    }
};

QTEST_GUILESS_MAIN(TestTextRanking)
#include "test_text_ranking.moc"
