// The text index: extraction from PDFs, TEXT.DB and its updates, ranking,
// folding, hostile search texts, the find and text commands, check.
#include "TestFiles.h"
#include "TextCollection.h"
#include "collection/CollectionCheck.h"
#include "data/Connection.h"
#include "data/Query.h"
#include "collection/PdfText.h"
#include "fulltext/SearchExpression.h"
#include "collection/TextCommands.h"
#include "fulltext/TextIndex.h"
#include "collection/TextIndexBuild.h"
#include "collection/TextIndexCheck.h"
#include "fulltext/TextSearch.h"
#include "platform/Error.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using namespace vantry;
using namespace vantry::testing;

namespace {

// Ranking: 3 says "grid" most densely, 1 once in a long text, 2 not at all.
QList<TextArticle> smallCollection()
{
    // Twenty repeats put well over a hundred words around the single "grid" of article 1, so
    // length normalisation pushes it below article 3. Shortening the filler could upset the order
    // that ranksByBm25 expects.
    const QString filler = QStringLiteral("Plain words about printing and fonts fill this page. ").repeated(20);
    // The fields are id, type, title, issue and the pages of the PDF. An empty page list and a
    // list with one empty page differ: article 6 gets no PDF, article 7 gets one without text. Tip
    // 5 has no pages of its own because it shares the document of issue 2 with tip 4. Many tests
    // below count on these exact ids and words.
    return {
        {1, "Article", "Long piece", 1, {filler + "A grid appears once.", "Second page: Le Résumé du café à Zürich."}},
        {2, "Article", "No match", 1, {"Nothing about that here. RESUME in capitals."}},
        {3, "Article", "Grid piece", 2, {"Grid grid grid: the grid master calls GridMaster.Sort on every grid."}},
        {4, "Tip", "First tip", 2, {"Tips of issue two share this page: drag and drop."}},
        {5, "Tip", "Second tip", 2, {}},
        {6, "Article", "Missing PDF", 2, {}},
        {7, "Article", "Blank PDF", 2, {""}},
        {8, "Article", "After the edition", 9, {"grid beyond the last issue"}},
    };
}

// Keeps the order of the matches, so comparing with a plain list checks the ranking as well as the
// membership. It sees just the rows within the limit; the full count is in total.
QList<qint32> idsOf(const TextMatches& matches)
{
    QList<qint32> ids;
    for (const TextMatch& m : matches.first)
        ids.append(m.articleId);
    return ids;
}

// Joins both streams, normal output first, so an empty result proves that the command wrote
// nothing to either of them. The order in which the two were written is lost.
QString runTool(int (*command)(const QStringList&, QTextStream&, QTextStream&), const QStringList& args, int& status)
{
    QString out, err;
    QTextStream o(&out), e(&err);
    status = command(args, o, e);
    o.flush();
    e.flush();
    return out + err;
}

} // namespace

// Tests that only search share one collection, built once in initTestCase. A test that changes
// PDFs or damages the index makes a temporary directory of its own, since the others rely on the
// shared one staying as built.
class TestFullText : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // The report of the build in initTestCase, kept so that buildsOneRowPerArticleUpToTheLastIssue
    // can check it without building again.
    TextIndexReport built_;

    // Searches the shared directory. The limit cuts the list of rows but not the total, so a total
    // may exceed the number of rows returned.
    TextMatches search(const QString& text, int limit = 50)
    {
        const auto connection = Connection::ownFor(dir_.path());
        return searchArticleText(*connection, text, limit);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // The last argument is the last issue of the collection. Article 8 belongs to issue 9 and
        // so must stay out of the index although it contains "grid".
        writeTextCollection(dir_.path(), smallCollection(), 5);
        // With false the builder decides for itself: it updates a usable index and builds anew
        // where there is none, as here.
        built_ = writeTextIndex(dir_.path(), false);
    }

    void extractsEveryPageOfAPdf()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath("two.pdf");
        writeTextPdf(pdf, {"First page with office ﬁles.", "Second page: naïve Malmö"});
        const PdfText text = extractPdfText(pdf);
        QCOMPARE(text.status, PdfText::Status::Read);
        QCOMPARE(text.pages.size(), 2);
        QVERIFY2(text.pages[0].contains("office files"), qPrintable(text.pages[0])); // ligature folded
        QVERIFY2(text.pages[1].contains("naïve Malmö"), qPrintable(text.pages[1]));
        QVERIFY(!text.empty());
    }

    // QPdfWriter places each glyph on its own; on pages of a few such lines Qt PDF can
    // give them back one glyph per line, so none of their words could be found.
    void readsLinesOfSinglyPlacedGlyphsAsWords_data()
    {
        QTest::addColumn<QString>("written");
        const QString phrase = QStringLiteral("and more words ");
        // The phrase has 15 characters and the opening 9, so the rows run from 69 characters (4
        // phrases) to 189 (12 phrases).
        for (int n : {4, 5, 6, 7, 12})
            QTest::addRow("grid and %d phrases", n) << QStringLiteral("The grid ") + phrase.repeated(n);
        QTest::newRow("two-line closing paragraph")
            << QStringLiteral("More on grids in the next issue; the companion disk holds the full source of every listing printed here.");
        QTest::newRow("short lines") << QStringLiteral("Grid\nof\nfour\nlines");
        QTest::newRow("narrow letters") << QStringLiteral("ill lit tiff fill ").repeated(6);
    }

    void readsLinesOfSinglyPlacedGlyphsAsWords()
    {
        QFETCH(QString, written);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("page.pdf");
        writeTextPdf(pdf, {written});
        const PdfText text = extractPdfText(pdf);
        QCOMPARE(text.status, PdfText::Status::Read);
        QCOMPARE(text.pages.size(), 1);
        // Simplifying turns line breaks into single spaces, so it does not matter where the writer
        // wrapped a line. Text given back one glyph per line still fails, because "grid" would
        // become "g r i d".
        QCOMPARE(text.pages[0].simplified(), written.simplified());
    }

    void reportsPdfsItCannotRead()
    {
        QTemporaryDir dir;
        QCOMPARE(extractPdfText(dir.filePath("none.pdf")).status, PdfText::Status::Missing);
        // The file starts like a PDF but has no structure behind the header, so it must come back
        // as Unreadable and not as Missing.
        write(dir.filePath("junk.pdf"), "%PDF-1.4\nnot really");
        QCOMPARE(extractPdfText(dir.filePath("junk.pdf")).status, PdfText::Status::Unreadable);
        writeTextPdf(dir.filePath("blank.pdf"), {""});
        // A page without text is a successful read. Callers must ask empty() as well as the status
        // to tell such a PDF from one that has words.
        const PdfText blank = extractPdfText(dir.filePath("blank.pdf"));
        QCOMPARE(blank.status, PdfText::Status::Read);
        QVERIFY(blank.empty());
    }

    void buildsOneRowPerArticleUpToTheLastIssue()
    {
        QVERIFY(!built_.incremental);
        QCOMPARE(built_.documents, 6); // 0001 0002 0003 T002 0006 0007; not 0008 (issue 9)
        QCOMPARE(built_.articles, 6);  // 1 2 3 4 5 7: both tips, the blank one with empty text
        // The missing PDF still counts among the six documents, but article 6 gets no row. The
        // blank one does get a row, so the two lists in the report mean different things for the
        // index.
        QCOMPARE(built_.missing.size(), 1);
        QVERIFY(built_.missing.first().endsWith("0006.PDF"));
        QCOMPARE(built_.textless.size(), 1);
        QVERIFY(built_.textless.first().endsWith("0007.PDF"));
        // A finished build must leave no partial file behind.
        QVERIFY(!QFile::exists(dir_.filePath("TEXT.DB.part")));
        // Tips share their document, so both are found by its words.
        QCOMPARE(idsOf(search("drag drop")), (QList<qint32>{4, 5}));
    }

    void ranksByBm25()
    {
        const TextMatches matches = search("grid");
        QCOMPARE(matches.total, 2);
        // Five of the twelve words of article 3 are "grid"; GridMaster is a word of its own and
        // does not count. Article 1 has one among more than 180.
        QCOMPARE(idsOf(matches), (QList<qint32>{3, 1}));
        QCOMPARE(matches.first[0].title, QString("Grid piece"));
        QCOMPARE(matches.first[0].type, QString("Article"));
        QCOMPARE(matches.first[0].issue, 2);
        QVERIFY2(snippetHtml(matches.first[0].snippet).contains("<b>grid</b>"), qPrintable(matches.first[0].snippet));
        // A limit of 1 shortens the rows, while the total still reports both matches.
        QCOMPARE(search("grid", 1).first.size(), 1);
        QCOMPARE(search("grid", 1).total, 2);
    }

    void pagesAndSnippetsFollowTheRanking()
    {
        const auto connection = Connection::ownFor(dir_.path());
        const QList<TextMatch> all = rankedArticleText(*connection, "p*", 0, 100);
        // The paging check means little with fewer rows. Articles 1, 4 and 5 qualify through words
        // such as "page", and the two tips have the same text, so their order must be stable from
        // one query to the next.
        QVERIFY(all.size() >= 3);
        QCOMPARE(countArticleText(*connection, "p*"), all.size());
        // Page by page, the same articles in the same order as in one go.
        QList<qint32> paged, whole;
        // Runs two offsets past the end, which must give nothing: with three matches, offsets 3
        // and 4 are empty. A row repeated there would make the paged list longer than the whole
        // one.
        for (int offset = 0; offset < all.size() + 2; ++offset)
            for (const TextMatch& m : rankedArticleText(*connection, "p*", offset, 1))
                paged.append(m.articleId);
        for (const TextMatch& m : all)
            whole.append(m.articleId);
        QCOMPARE(paged, whole);

        // Snippets only where asked: for the first row, not the second.
        const TextMatches first = searchArticleText(*connection, "grid", 10, 1);
        QCOMPARE(idsOf(first), (QList<qint32>{3, 1}));
        QVERIFY(first.first[0].snippet.contains(QChar(kMatchStart)));
        QVERIFY(first.first[1].snippet.isEmpty());
        // By id, for the matching ones among those asked.
        const QHash<qint32, QString> snippets = articleSnippets(*connection, "grid", {1, 2, 99});
        QCOMPARE(snippets.keys(), QList<qint32>{1});
        QVERIFY2(snippetPlain(snippets.value(1)).contains("A grid appears once"), qPrintable(snippets.value(1)));
        // A prefix finds its snippets another way, with the same outcome.
        const QHash<qint32, QString> prefixed = articleSnippets(*connection, "gri*", {3, 2, 1});
        // A QHash has no defined order, so the ids are compared as sets.
        QCOMPARE(QSet<qint32>(prefixed.keyBegin(), prefixed.keyEnd()), (QSet<qint32>{1, 3}));
        // The mark covers the whole word that the prefix found, not just the letters typed.
        QVERIFY2(snippetHtml(prefixed.value(3)).contains("<b>GridMaster</b>"), qPrintable(prefixed.value(3)));
    }

    void foldsCaseAndAccents_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint32>>("ids");
        // The expected ids are in ascending order, because the test sorts what it finds before
        // comparing.
        QTest::newRow("resume") << "resume" << QList<qint32>{1, 2};
        QTest::newRow("RÉSUMÉ") << "RÉSUMÉ" << QList<qint32>{1, 2};
        QTest::newRow("zurich cafe") << "zurich cafe" << QList<qint32>{1};
        // Article 3 has only "grid" and article 2 only "resume", so requiring both words leaves
        // article 1.
        QTest::newRow("all words required") << "grid resume" << QList<qint32>{1};
        QTest::newRow("phrase") << "\"grid master\"" << QList<qint32>{3};
        QTest::newRow("phrase in other order") << "\"master grid\"" << QList<qint32>{};
        QTest::newRow("prefix") << "gridm*" << QList<qint32>{3};
        // Without the star a term must equal a whole word, and "gridm" is only the start of one.
        QTest::newRow("no prefix") << "gridm" << QList<qint32>{};
        // The star applies to the last word of the phrase, so "le" followed by a word starting
        // with "resu" finds "Le Résumé".
        QTest::newRow("phrase prefix") << "\"le resu\"*" << QList<qint32>{1};
    }
    void foldsCaseAndAccents()
    {
        QFETCH(QString, text);
        QFETCH(QList<qint32>, ids);
        QList<qint32> found = idsOf(search(text));
        std::sort(found.begin(), found.end());
        QCOMPARE(found, ids);
    }

    void anyTextIsAValidSearch_data()
    {
        QTest::addColumn<QString>("text");
        // These hold unbalanced quotes, operators, column filters and bare punctuation. Each would
        // be a syntax error or take on a special meaning if it reached the full-text query
        // unquoted.
        for (const char* t : {"\"", "\"\"", "\"grid", "grid\"", "*", "grid**", "*grid", "-grid", "grid -print", "^grid",
                              "NEAR(grid print)", "grid NEAR print", "grid AND print", "grid OR print", "NOT grid",
                              "grid NOT print", "(grid", "grid)", "()", "title:grid", "Body:grid", "{Body}:grid",
                              "rank:1", "grid + print", "'; DROP TABLE TEXT; --", "\\", "%", "_", "[grid]", ":", "AND",
                              "\"a\"\"b\"", "   ", ""})
            QTest::newRow(t) << QString::fromUtf8(t);
        // The length is given because the text would otherwise end at the NUL, leaving "gr".
        QTest::newRow("NUL") << QString::fromUtf16(u"gr\0id", 5);
        QTest::newRow("NUL alone") << QString(QChar(0));
        QTest::newRow("emoji") << QString::fromUtf8("😀 grid");
        // 910 repeats of 11 characters make 10,010, which are then cut to 10,000 and so end inside
        // a word.
        QTest::newRow("10,000 characters") << QString("grid print ").repeated(910).left(10000);
        QTest::newRow("10,000 quotes") << QString(10000, QChar('"'));
    }
    void anyTextIsAValidSearch()
    {
        QFETCH(QString, text);
        // Catching here turns an exception into a failure of this one row, with its kind and
        // message.
        try {
            const TextMatches matches = search(text);
            QVERIFY(matches.total >= 0 && matches.first.size() <= matches.total);
            // The main window's statement for the same text opens as well, with the same count.
            if (matches.total > 0) {
                Query query;
                query.setDatabaseDir(dir_.path());
                query.setSql(textMatchesStatement(text));
                query.open();
                QCOMPARE(query.rowCount(), matches.total);
                QCOMPARE(query.fieldInt("Article ID"), matches.first.first().articleId);
            }
        } catch (const std::exception& e) {
            QFAIL(qPrintable(kindAndMessageOf(e)));
        }
    }

    void expressionQuotesEveryTerm()
    {
        // NEAR becomes an ordinary word once quoted. A phrase stays together, and the star stays
        // outside the quotes, where it still means a prefix.
        QCOMPARE(searchExpression("grid NEAR \"a b\"* x*"), QString("\"grid\" \"NEAR\" \"a b\"* \"x\"*"));
        // The doubled quotes form an empty phrase, which is dropped, and "hi" goes on as a plain
        // term.
        QCOMPARE(searchExpression("say \"\"hi"), QString("\"say\" \"hi\""));
        // Text without a word gives an empty expression.
        QCOMPARE(searchExpression("( - ^ *"), QString());
    }

    void snippetsAreEscapedBeforeMarking()
    {
        // The marks are special characters rather than tags, so the article's own markup can be
        // escaped first and the marks turned into bold afterwards. The other way round, the bold
        // tags would be escaped too.
        const QString marked = QStringLiteral("<i>a</i> & ") + QChar(kMatchStart) + "grid" + QChar(kMatchEnd);
        QCOMPARE(snippetHtml(marked), QString("&lt;i&gt;a&lt;/i&gt; &amp; <b>grid</b>"));
        QCOMPARE(snippetPlain(marked), QString("<i>a</i> & grid"));
    }

    void findCommandPrintsRankedLines()
    {
        int status = -1;
        const QString out = runTool(runFindCommand, {dir_.path(), "grid"}, status);
        QCOMPARE(status, 0);
        const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        // The fields are id, issue, title and snippet. Requiring exactly four also shows that the
        // snippet brings in no tab of its own.
        const QStringList fields = lines[0].split('\t');
        QCOMPARE(fields.size(), 4);
        QCOMPARE(fields.mid(0, 3), (QStringList{"3", "2", "Grid piece"}));
        QVERIFY(fields[3].contains("grid"));
        // Finding nothing is no error: the command stays silent and returns 0. Leaving out the
        // search text gives status 2.
        QCOMPARE(runTool(runFindCommand, {dir_.path(), "nothing-like-this"}, status), QString());
        QCOMPARE(status, 0);
        runTool(runFindCommand, {dir_.path()}, status);
        QCOMPARE(status, 2);
    }

    void updatesOnlyChangedDocuments()
    {
        QTemporaryDir dir;
        QList<TextArticle> articles = smallCollection();
        writeTextCollection(dir.path(), articles, 5);
        int status = -1;
        QVERIFY(runTool(runTextCommand, {dir.path()}, status).contains("built anew"));
        QCOMPARE(status, 0);
        QVERIFY(textIndexProblems(dir.path()).isEmpty());

        // A new version of one PDF, a PDF for the article that had none.
        writeTextPdf(dir.filePath("PDF/0003.PDF"), {"Now about sockets only."});
        {
            // Moving the time five seconds ahead makes the change visible even when the rewrite
            // falls within the resolution of the file system's timestamps. The block closes the
            // file before the index is looked at.
            QFile changed(dir.filePath("PDF/0003.PDF"));
            QVERIFY(changed.open(QIODevice::ReadWrite));
            QVERIFY(changed.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        }
        writeTextPdf(dir.filePath("PDF/0006.PDF"), {"Found at last: a grid."});
        QCOMPARE(textIndexProblems(dir.path()).size(), 2); // 0003 changed, 0006 not in it

        const TextIndexReport report = writeTextIndex(dir.path(), false);
        QVERIFY(report.incremental);
        // Only the changed and the added PDF are read; the other documents keep their rows.
        QCOMPARE(report.documentsRead, 2);
        QVERIFY(textIndexProblems(dir.path()).isEmpty());
        const auto connection = Connection::ownFor(dir.path());
        // Article 3 has dropped out because its new text has no "grid". Article 6 comes first
        // since its one "grid" stands in a much shorter text than that of article 1.
        QCOMPARE(idsOf(searchArticleText(*connection, "grid", 10)), (QList<qint32>{6, 1}));
        QCOMPARE(searchArticleText(*connection, "sockets", 10).total, 1);

        // Nothing has changed since the update, yet --full reads the documents again. There are
        // six now that 0006 exists.
        QVERIFY(runTool(runTextCommand, {dir.path(), "--full"}, status).contains("built anew: 6 documents read"));
    }

    void damagedIndexIsReportedAndRebuilt()
    {
        QTemporaryDir dir;
        writeTextCollection(dir.path(), smallCollection(), 5);
        // The size is plausible for a database, but the content has no SQLite header.
        write(dir.filePath("TEXT.DB"), QByteArray(8192, 'x'));
        try {
            search("grid"); // the shared directory is fine; this one is damaged
            const auto connection = Connection::ownFor(dir.path());
            searchArticleText(*connection, "grid", 10);
            QFAIL("a damaged TEXT.DB gave no error");
        } catch (const Error& e) {
            QCOMPARE(e.kind(), kind::Database);
        }
        // The check returns the damage as a problem where a search throws, so a caller can list it
        // along with other findings.
        const QStringList problems = textIndexProblems(dir.path());
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.first().contains("not a database"), qPrintable(problems.first()));
        const CheckFindings findings = checkCollection(dir.path());
        QCOMPARE(countOf(findings, FindingKind::TextIndex), 1);

        // The call is the same as for an update, but an unreadable index leaves nothing to update,
        // so the builder starts afresh.
        const TextIndexReport report = writeTextIndex(dir.path(), false);
        QVERIFY(!report.incremental);
        QCOMPARE(report.articles, 6);
    }

    void failedBuildLeavesTheDirectoryAsItWas()
    {
        QTemporaryDir dir;
        writeTextCollection(dir.path(), smallCollection(), 5);
        // Without the article table the build cannot know what to index. It must throw and leave
        // neither a finished nor a partial file.
        QFile::remove(dir.filePath("ARTICLE.DB"));
        QVERIFY_THROWS_EXCEPTION(Error, writeTextIndex(dir.path(), false));
        QVERIFY(!QFile::exists(dir.filePath("TEXT.DB")));
        QVERIFY(!QFile::exists(dir.filePath("TEXT.DB.part")));
    }
};

// Creates the application object, which drawing text into the test PDFs needs.
QTEST_MAIN(TestFullText)
#include "test_full_text.moc"
