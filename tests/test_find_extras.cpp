// Find beyond the ranked list, below the window: the spelling suggestion from
// the index's spelling data, counting and narrowing matches by type and year,
// the pages of a match, the arguments that open a reader at a page, similar
// articles, marked titles and the colours of the marks.
#include "TextCollection.h"
#include "collection/TextIndexBuild.h"
#include "core/IssueDate.h"
#include "core/ReaderArguments.h"
#include "widgets/Contrast.h"
#include "find/FindColours.h"
#include "fulltext/ArticleFacets.h"
#include "fulltext/SimilarArticles.h"
#include "fulltext/SpellingSuggestion.h"
#include "fulltext/TextSearch.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vantry;
using namespace vantry::testing;

namespace {

// Builds two small article collections with their text indexes in temporary directories and runs
// the search functions on them, without a window. The index tests share these directories and only
// read them, so they can run in any order once initTestCase() has filled them. Where a test has a
// partner ending in _data, Qt Test calls that first and then runs the test once for each row, with
// QFETCH taking the columns by name. The reader arguments, the first search word, the page starts
// and the mark colours need no index.
QString yearOf(int issue) { return issueMonthYear(issue).right(4); }

// Joins labels and counts in the order given, as in "Article 3, Review 1", so one comparison
// checks the order of the counts as well as their values.
QString counted(const QList<FacetCount>& counts)
{
    QStringList texts;
    for (const FacetCount& c : counts)
        texts.append(QStringLiteral("%1 %2").arg(c.label).arg(c.count));
    return texts.join(QStringLiteral(", "));
}

} // namespace

class TestFindExtras : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Kept apart from dir_ because the spelling rows need a word that is common in many articles,
    // while the counts and pages in the other tests depend on the five articles there.
    QTemporaryDir spellingDir_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // Holds "grid" twice and "prints" once. Repeated five times, it gives page 1 of article 1
        // the ten grids and five prints that pagesOfMatches() counts.
        const QString grid = QStringLiteral("The grid sorts its columns; a grid prints wide. ");
        writeTextCollection(dir_.path(),
                            {
                                {1, "Article", "Grids", 1, {grid.repeated(5), "Printing the grid."}},
                                {2, "Article", "Threads", 1, {"Gridlock in threads, gridlock again, and a typo: gird."}},
                                {3, "Tip", "Start-up", 1, {"A gridlock at start-up is a slow disk."}},
                                {4, "Article", "Printers", 9, {"Printers and their fonts, a grid of pages."}},
                                {5, "Review", "A review", 9, {"A review of a grid control."}},
                            });
        // The index is made from the collection in the same directory, so the collection has to be
        // written first.
        writeTextIndex(dir_.path(), true);
        // Many grids, one slip ("gird") the text itself holds.
        QList<TextArticle> spelt;
        // "grid" stands in 25 articles and "gird" in one. That imbalance lets "gird" be corrected
        // although the index knows the word.
        for (int id = 1; id <= 25; ++id)
            spelt.append({id, "Article", QStringLiteral("Grids %1").arg(id), 1, {"The grid sorts; printing the fonts."}});
        spelt.append({26, "Article", "Threads", 1, {"Gridlock in threads, gridlock again, and a typo: gird."}});
        QVERIFY(spellingDir_.isValid());
        writeTextCollection(spellingDir_.path(), spelt);
        writeTextIndex(spellingDir_.path(), true);
    }

    // A trailing space marks the last word as finished. Without it the word may still be being
    // typed, so "gridl" is left alone because it begins "gridlock", while "gridlcok" begins
    // nothing and is corrected. An empty expected text means that there is no suggestion.
    void suggestion_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a word nowhere") << "gridlcok " << "gridlock ";
        QTest::newRow("the last word too") << "gridlcok" << "gridlock";
        QTest::newRow("capitals") << "GRIDLCOK " << "gridlock ";
        QTest::newRow("held far more rarely than a near word") << "gird sorts" << "grid sorts";
        // Only the misspelt words change: quotes, AND, NOT, the field name and the trailing space
        // come back as they were typed.
        QTest::newRow("operators, quotes, fields kept") << "\"prnting the\" AND title:grids NOT fnts "
                                                        << "\"printing the\" AND title:grids NOT fonts ";
        QTest::newRow("a field's word put right") << "title:grd " << "title:grid ";
        QTest::newRow("author: an unknown name stays when nothing is near") << "author:qqqq " << "";
        QTest::newRow("every word right") << "grid printing " << "";
        QTest::newRow("a last word that begins words") << "gridl" << "";
        QTest::newRow("a word* stays") << "gridlcok* " << "";
        QTest::newRow("nothing near") << "zzqxv " << "";
        QTest::newRow("short words left alone") << "xy " << "";
        QTest::newRow("empty") << "" << "";
        // The same word is corrected in the first row; thirty of them, 270 characters, get no
        // suggestion.
        QTest::newRow("a pasted passage") << QStringLiteral("gridlcok ").repeated(30) << "";
    }
    void suggestion()
    {
        QFETCH(QString, search);
        QFETCH(QString, expected);
        const SpellingSuggestion spelling(spellingDir_.path());
        QCOMPARE(spelling.suggestion(search), expected);
    }

    // Articles 1, 2 and 3 belong to the early year, 4 and 5 to the late one. Each group is counted
    // under the choice made in the other group but not under its own, so choosing "Article" leaves
    // all the type counts standing and cuts the years to 2 (articles 1 and 2) and 1 (article 4).
    void facetsCountedAndNarrowed_data()
    {
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QList<int>>("years");
        QTest::addColumn<QString>("typeCounts");
        QTest::addColumn<QString>("yearCounts");
        QTest::addColumn<QList<qint32>>("narrowed");
        const QString early = yearOf(1);
        const QString late = yearOf(9);
        const QList<qint32> all{5, 1, 4, 3, 2};
        QTest::newRow("nothing chosen")
            << QStringList{} << QList<int>{} << "Article 3, Review 1, Tip 1"
            << QStringLiteral("%1 3, %2 2").arg(early, late) << all;
        QTest::newRow("one type: the years count it")
            << QStringList{"Article"} << QList<int>{} << "Article 3, Review 1, Tip 1"
            << QStringLiteral("%1 2, %2 1").arg(early, late) << QList<qint32>{1, 4, 2};
        QTest::newRow("two types add up")
            << QStringList{"Tip", "Review"} << QList<int>{} << "Article 3, Review 1, Tip 1"
            << QStringLiteral("%1 1, %2 1").arg(early, late) << QList<qint32>{5, 3};
        // Tip falls to 0 but stays listed, because a tip is still among the ranked matches.
        QTest::newRow("a year: the types count it")
            << QStringList{} << QList<int>{late.toInt()} << "Article 1, Review 1, Tip 0"
            << QStringLiteral("%1 3, %2 2").arg(early, late) << QList<qint32>{5, 4};
        QTest::newRow("type and year narrow each other")
            << QStringList{"Tip"} << QList<int>{late.toInt()} << "Article 1, Review 1, Tip 0"
            << QStringLiteral("%1 1, %2 0").arg(early, late) << QList<qint32>{};
    }
    void facetsCountedAndNarrowed()
    {
        QFETCH(QStringList, types);
        QFETCH(QList<int>, years);
        QFETCH(QString, typeCounts);
        QFETCH(QString, yearCounts);
        QFETCH(QList<qint32>, narrowed);
        // The rows expect two separate years; if both issues fell in one, the expected texts would
        // be meaningless.
        QVERIFY(yearOf(1) != yearOf(9));
        const ArticleFacets facets = readArticleFacets(dir_.path());
        // Deliberately not in order of id: narrowing has to keep the ranking, so choosing
        // "Article" gives 1, 4, 2.
        const std::vector<qint32> ranked{5, 1, 4, 3, 2};
        FacetChoice choice;
        choice.types = QSet<QString>(types.begin(), types.end());
        choice.years = QSet<int>(years.begin(), years.end());
        const FacetCounts counts = facetCounts(facets, ranked, choice);
        QCOMPARE(counted(counts.types), typeCounts);
        QCOMPARE(counted(counts.years), yearCounts);
        const std::vector<qint32> kept = narrowedIds(facets, ranked, choice);
        QCOMPARE(QList<qint32>(kept.begin(), kept.end()), narrowed);
    }

    void pagesOfMatches_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<qint32>("id");
        QTest::addColumn<QString>("pages");
        QTest::addColumn<int>("best");
        // Article 1: ten grids and five prints on page 1, "Printing the grid." on page 2.
        QTest::newRow("stems on two pages") << "grids" << 1 << "pp. 1, 2 · 11 hits" << 1;
        // Five "prints" on page 1 and one "Printing" on page 2 share a stem, which makes 6 hits
        // with page 1 the best.
        QTest::newRow("the best page has most") << "printing" << 1 << "pp. 1, 2 · 6 hits" << 1;
        QTest::newRow("one page") << "fonts grid" << 4 << "p. 1 · 2 hits" << 1;
        // The three words together are one hit, and only page 2 has them side by side.
        QTest::newRow("a phrase counts once") << "\"printing the grid\"" << 1 << "p. 2 · 1 hit" << 2;
        QTest::newRow("a prefix") << "gridl*" << 2 << "p. 1 · 2 hits" << 1;
        // The text of article 2 holds "threads" as well, but the field limits the search to the
        // title: no page is named and the best page is 0.
        QTest::newRow("a word of the title only") << "title:threads" << 2 << "" << 0;
    }
    void pagesOfMatches()
    {
        QFETCH(QString, search);
        QFETCH(qint32, id);
        QFETCH(QString, pages);
        QFETCH(int, best);
        TextSearch text(dir_.path());
        QVERIFY(text.setText(search));
        const QList<TextMatch> found = text.matches({id}, true);
        // Checked before found[0] is read, which would be out of range in an empty list.
        QCOMPARE(found.size(), 1);
        QCOMPARE(pageHitsText(found[0].pages), pages);
        QCOMPARE(found[0].pages.bestPage, best);
    }

    void pageStartsRead()
    {
        // Writing the starts and reading them back must give the same list. The values refused
        // below are a falling order, a word that is no number and a negative start.
        QCOMPARE(pageStartsOf(pageStartsValue({0, 12, 40})), (QList<qsizetype>{0, 12, 40}));
        // Not this program's value: no pages rather than wrong ones.
        QCOMPARE(pageStartsOf(QStringLiteral("0 40 12")), QList<qsizetype>{});
        QCOMPARE(pageStartsOf(QStringLiteral("0 x")), QList<qsizetype>{});
        QCOMPARE(pageStartsOf(QStringLiteral("-1")), QList<qsizetype>{});
        // Ten pages are more than the text names: it stops after eight with an ellipsis, yet still
        // gives all 10 hits.
        PageHits many;
        for (int page = 1; page <= 10; ++page)
            many.pages.append(page);
        many.hits = 10;
        QCOMPARE(pageHitsText(many), QStringLiteral("pp. 1, 2, 3, 4, 5, 6, 7, 8, … · 10 hits"));
    }

    void readerArguments_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("arguments");
        // The file name begins with a dash, but the full path begins with a slash, so a reader
        // can't take it for an option.
        const QString doc = QStringLiteral("/cd/PDF/-0004.PDF");
        QTest::newRow("mupdf") << "/usr/bin/mupdf" << 3 << "grid" << QStringList{doc, "3"};
        QTest::newRow("mupdf-gl") << "mupdf-gl" << 3 << "grid" << QStringList{doc, "3"};
        QTest::newRow("evince") << "/usr/bin/evince" << 3 << "grid" << QStringList{"--page-index=3", "--find=grid", doc};
        QTest::newRow("evince, no word") << "evince" << 12 << "" << QStringList{"--page-index=12", doc};
        QTest::newRow("okular") << "/usr/bin/okular" << 3 << "grid" << QStringList{"-p", "3", "--find=grid", doc};
        QTest::newRow("zathura") << "zathura" << 3 << "grid" << QStringList{"-P", "3", doc};
        // Joined to "--find=" the word remains a value; as an argument of its own, "-x" would look
        // like an option.
        QTest::newRow("a word with a dash stays one argument") << "evince" << 2 << "-x" << QStringList{"--page-index=2", "--find=-x", doc};
        QTest::newRow("another reader") << "/opt/acroread/acroread" << 3 << "grid" << QStringList{doc};
        // The program's file name has to match as a whole, without its directory. A wrapper may
        // not know the options, so it gets the document alone.
        QTest::newRow("a reader whose name holds a known one") << "/usr/bin/evince-wrapper" << 3 << "grid" << QStringList{doc};
        // Page 0 means no page, and then the word is dropped too.
        QTest::newRow("no page") << "evince" << 0 << "grid" << QStringList{doc};
    }
    void readerArguments()
    {
        QFETCH(QString, program);
        QFETCH(int, page);
        QFETCH(QString, word);
        QFETCH(QStringList, arguments);
        // Qualified because this slot has the same name and would hide the function.
        QCOMPARE(vantry::readerArguments(program, QStringLiteral("/cd/PDF/-0004.PDF"), {page, word}), arguments);
    }

    // The expected word is the first one the search asks for: excluded words, field names,
    // brackets and operators are passed over. A phrase gives its first word, and a dash inside a
    // word ends it, so "start-up" gives "start".
    void searchWord_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("word");
        QTest::newRow("plain") << "grid printer" << "grid";
        QTest::newRow("phrase") << "\"owner drawn\" list" << "owner";
        QTest::newRow("excluded first") << "-printer grid" << "grid";
        QTest::newRow("NOT") << "NOT printer grid" << "grid";
        QTest::newRow("field name skipped") << "title:grids" << "grids";
        QTest::newRow("brackets and OR") << "(grid OR table) AND sort" << "grid";
        QTest::newRow("a word with a dash inside") << "start-up" << "start";
        QTest::newRow("nothing") << "-- ()" << "";
    }
    void searchWord()
    {
        QFETCH(QString, search);
        QFETCH(QString, word);
        QCOMPARE(firstSearchWord(search), word);
    }

    void similarArticles()
    {
        // Like article 1 (grids, sorting, printing): those with grids, never itself.
        TextSearch text(dir_.path());
        QVERIFY(text.setText(QStringLiteral("like:1")));
        const std::vector<qint32> ranked = text.rankedIds();
        QVERIFY(!ranked.empty());
        QVERIFY(std::find(ranked.begin(), ranked.end(), 1) == ranked.end());
        QCOMPARE(ranked.front(), 4); // grid and print; the review has the grid alone
        // The shared words are those that make the two articles alike; common ones such as "the"
        // must not appear among them.
        const QList<TextMatch> first = text.matches({ranked.front()}, true);
        QVERIFY2(first[0].shared.contains("grid"), qPrintable(first[0].shared.join(',')));
        QVERIFY(!first[0].shared.contains("the") && !first[0].shared.contains("its"));
        // No such article: nothing to look for.
        QVERIFY(!text.setText(QStringLiteral("like:999")));
        // Not an article's number: words as any others.
        QCOMPARE(similarArticleId(QStringLiteral(" like:12 ")), std::optional<qint32>(12));
        // The whole text has to be "like:" and a positive number. Spaces around it are accepted,
        // as above, but not a space after the colon or further words.
        for (const char* other : {"like:0", "like:x", "like: 4", "like:-3", "likes:4", "like:4 grid"})
            QCOMPARE(similarArticleId(QString::fromLatin1(other)), std::nullopt);
    }

    void titlesMarked()
    {
        TextSearch text(dir_.path());
        QVERIFY(text.setText(QStringLiteral("grid threads")));
        // Matches come back in the order of the ids asked for, so found[0] is article 2 and
        // found[1] is article 1.
        const QList<TextMatch> found = text.matches({2, 1}, true);
        QCOMPARE(found[0].markedTitle, QStringLiteral("<b>Threads</b>"));
        QCOMPARE(found[1].markedTitle, QStringLiteral("<b>Grids</b>")); // its stem, as the snippets mark it
    }

    void marksReadOnEveryPalette_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("selected");
        QPalette dark;
        dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
        dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
        dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
        dark.setColor(QPalette::HighlightedText, QColor(0x10, 0x10, 0x10));
        // Too dim on purpose: this grey on the dark base and the link's blue on the dark window
        // both fall far below 4.5, so neither colour can be used as the palette gives it.
        dark.setColor(QPalette::PlaceholderText, QColor(0x50, 0x50, 0x50));
        dark.setColor(QPalette::Link, QColor(0x00, 0x00, 0xc0));
        // A theme whose highlight is its highlighted text's own shade.
        QPalette flat = dark;
        // The two greys contrast at only about 1.2 to 1, so a selected row can't rely on the
        // palette's own pair.
        flat.setColor(QPalette::Highlight, QColor(0x80, 0x80, 0x80));
        flat.setColor(QPalette::HighlightedText, QColor(0x90, 0x90, 0x90));
        for (bool selected : {false, true}) {
            QTest::addRow("light%s", selected ? ", selected" : "") << QPalette(Qt::white) << selected;
            QTest::addRow("dark%s", selected ? ", selected" : "") << dark << selected;
            QTest::addRow("flat highlight%s", selected ? ", selected" : "") << flat << selected;
        }
    }
    void marksReadOnEveryPalette()
    {
        QFETCH(QPalette, palette);
        QFETCH(bool, selected);
        const FindRowColours colours = findRowColours(palette, selected);
        QVERIFY2(contrastRatio(colours.markText, colours.markBack) >= 4.5,
                 qPrintable(colours.markText.name() + " on " + colours.markBack.name()));
        // The place is drawn on the row's own background, which is the highlight when the row is
        // selected; the marks bring their own background and are measured against that.
        const QColor paper = palette.color(selected ? QPalette::Highlight : QPalette::Base);
        QVERIFY2(contrastRatio(colours.place, paper) >= 4.5, qPrintable(colours.place.name() + " on " + paper.name()));
        QVERIFY(contrastRatio(findLinkColour(palette), palette.color(QPalette::Window)) >= 4.5);
    }

    void facetsOfPartOfTheIndex()
    {
        // Only the types and years among the matches are counted; an id the index lacks is skipped.
        const ArticleFacets facets = readArticleFacets(dir_.path());
        // Only "Tip" is expected, without zeros for Article and Review: a type is listed when some
        // match has it, whatever else the index holds. No matches at all give an empty list.
        const FacetCounts counts = facetCounts(facets, {3, 99}, {});
        QCOMPARE(counted(counts.types), QStringLiteral("Tip 1"));
        QCOMPARE(counted(counts.years), QStringLiteral("%1 1").arg(yearOf(1)));
        QCOMPARE(facetCounts(facets, {}, {}).types.size(), 0);
    }
};

QTEST_MAIN(TestFindExtras)
#include "test_find_extras.moc"
