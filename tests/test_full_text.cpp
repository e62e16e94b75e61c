// The text index: extraction from PDFs, TEXT.XDB and its updates, the search
// through Xapian (a table of searches against known articles), folding,
// snippets, hostile and long search texts, the find and text commands, check,
// and the old TEXT.DB.
#include "TestFiles.h"
#include "TextCollection.h"
#include "collection/CollectionCheck.h"
#include "collection/PdfText.h"
#include "collection/TextCommands.h"
#include "collection/TextIndexBuild.h"
#include "collection/TextIndexCheck.h"
#include "fulltext/TextIndex.h"
#include "fulltext/TextSearch.h"
#include "platform/Error.h"

#include <QDateTime>
#include <QDir>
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
    // Each article stands for one case. Article 1 has two pages, with accents on the second;
    // article 2 has the same word in capitals without accents. Tips 4 and 5 share the page of
    // issue 2, so 5 brings no text of its own. Article 6 has no pages and gets no PDF, while 7
    // gets a PDF with one blank page. Article 8 is in issue 9, past the last issue of 5 that the
    // tests pass along. Changing a text here shifts the expected ids and rankings in many tests.
    const QString filler = QStringLiteral("Plain words about printing and fonts fill this page. ").repeated(20);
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

// Opens the index afresh on each call, so it sees the file as it is on disk now, which matters
// after a rebuild. An empty list means either that no article matches or that the text holds
// nothing to look for. Errors from opening or searching pass through to the caller.
QList<qint32> rankedIn(const QString& dir, const QString& text)
{
    TextSearch search(dir);
    if (!search.setText(text))
        return {};
    const std::vector<qint32> ids = search.rankedIds();
    return QList<qint32>(ids.begin(), ids.end());
}

// Calls a command as a function, without starting a process, and returns its normal output
// followed by its error output. The exit status comes back through the last parameter.
QString runTool(int (*command)(const QStringList&, QTextStream&, QTextStream&), const QStringList& args, int& status)
{
    QString out, err;
    QTextStream o(&out), e(&err);
    status = command(args, o, e);
    // QTextStream buffers what is written to it, so both strings may be incomplete until the
    // streams are flushed.
    o.flush();
    e.flush();
    return out + err;
}

} // namespace

// The tests that only read share one collection and one index in dir_. A test that changes,
// damages or rebuilds files makes its own directory, so that the order of the tests does not
// matter.
class TestFullText : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // The report of the shared build, kept so that a later test can check its numbers without
    // building again.
    TextIndexReport built_;

    QList<qint32> ranked(const QString& text) { return rankedIn(dir_.path(), text); }

private slots:
    // Qt Test runs this once before the other tests and skips them if it fails.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        writeTextCollection(dir_.path(), smallCollection(), 5);
        // No index exists yet, so this build is a full one although nothing demands that. The same
        // call on a directory with a sound index updates it.
        built_ = writeTextIndex(dir_.path(), false);
    }

    void extractsEveryPageOfAPdf()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath("two.pdf");
        // The "fi" in "files" is written as a single ligature character, while the search for
        // "office files" uses plain letters. Accents on the second page must come through
        // unchanged: extraction does not fold them.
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
        // Different numbers of phrases give pages with different numbers of lines, since the
        // trouble described above depends on how few there are.
        for (int n : {4, 5, 6, 7, 12})
            QTest::addRow("grid and %d phrases", n) << QStringLiteral("The grid ") + phrase.repeated(n);
        QTest::newRow("two-line closing paragraph")
            << QStringLiteral("More on grids in the next issue; the companion disk holds the full source of every listing printed here.");
        QTest::newRow("short lines") << QStringLiteral("Grid\nof\nfour\nlines");
        // Narrow letters stand close together, which makes the gaps between words harder to tell
        // from those between letters.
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
        // simplified() turns each run of spaces and line breaks into one space, so it does not
        // matter where the lines were broken. A space inside a word or a lost space between two
        // words still shows as a difference.
        QCOMPARE(text.pages[0].simplified(), written.simplified());
    }

    void reportsPdfsItCannotRead()
    {
        QTemporaryDir dir;
        QCOMPARE(extractPdfText(dir.filePath("none.pdf")).status, PdfText::Status::Missing);
        // The file starts like a PDF but has no structure behind the header, so it is found and
        // yet cannot be read. That is kept apart from Missing above.
        write(dir.filePath("junk.pdf"), "%PDF-1.4\nnot really");
        QCOMPARE(extractPdfText(dir.filePath("junk.pdf")).status, PdfText::Status::Unreadable);
        writeTextPdf(dir.filePath("blank.pdf"), {""});
        const PdfText blank = extractPdfText(dir.filePath("blank.pdf"));
        QCOMPARE(blank.status, PdfText::Status::Read);
        // A blank page is no failure: the status is Read, and empty() tells that there was no
        // text.
        QVERIFY(blank.empty());
    }

    void buildsOneDocumentPerArticleUpToTheLastIssue()
    {
        QVERIFY(!built_.incremental);
        // The two sixes count different things. Of the six documents 0006 has no PDF, which leaves
        // five texts, and T002 serves two tips, so six articles are in the index.
        QCOMPARE(built_.documents, 6); // 0001 0002 0003 T002 0006 0007; not 0008 (issue 9)
        QCOMPARE(built_.articles, 6);  // 1 2 3 4 5 7: both tips, the blank one with empty text
        // A missing PDF or one without text is listed in the report and does not stop the build.
        QCOMPARE(built_.missing.size(), 1);
        QVERIFY(built_.missing.first().endsWith("0006.PDF"));
        QCOMPARE(built_.textless.size(), 1);
        QVERIFY(built_.textless.first().endsWith("0007.PDF"));
        // One file, nothing left beside it.
        QVERIFY(QFileInfo(dir_.filePath("TEXT.XDB")).isFile());
        // The pattern asks for at least one character after the name, so it skips TEXT.XDB itself
        // and would catch a temporary or lock file named after it.
        QCOMPARE(QDir(dir_.path()).entryList({"TEXT.XDB?*"}, QDir::AllEntries | QDir::Hidden), QStringList());
    }

    void searches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint32>>("ids"); // best first
        QTest::newRow("ranked by density") << "grid" << QList<qint32>{3, 1};
        QTest::newRow("capitals") << "GRID" << QList<qint32>{3, 1};
        // Three spellings meet here: "Résumé" in article 1, "RESUME" in article 2 and the one
        // typed. Accents and capitals are folded on both sides.
        QTest::newRow("accents folded") << "resume" << QList<qint32>{2, 1}; // the short text first
        QTest::newRow("accents typed") << "RÉSUMÉ" << QList<qint32>{2, 1};
        QTest::newRow("both words") << "zurich cafe" << QList<qint32>{1};
        // The two words are on different pages of article 1, so all the pages of an article are
        // searched as one text.
        QTest::newRow("all words required") << "grid resume" << QList<qint32>{1};
        // The text says "appears"; both forms have the same stem.
        QTest::newRow("stemmed") << "appearing" << QList<qint32>{1};
        QTest::newRow("phrase") << "\"grid master\"" << QList<qint32>{3};
        // In article 3 "master" is followed by "calls", and "GridMaster" is one word, so the
        // reversed phrase occurs nowhere.
        QTest::newRow("phrase in other order") << "\"master grid\"" << QList<qint32>{};
        QTest::newRow("prefix") << "gridm*" << QList<qint32>{3};
        // A last word with no space after it counts as still being typed and is searched as a
        // prefix, so "gridm" finds "GridMaster". The space in the next row ends the word, and no
        // article has "gridm" as a whole word. Other rows end in a space for the same reason: to
        // have the last word taken as it stands.
        QTest::newRow("last word partial") << "gridm" << QList<qint32>{3};
        QTest::newRow("finished word") << "gridm " << QList<qint32>{};
        QTest::newRow("minus") << "grid -master" << QList<qint32>{1};
        QTest::newRow("NOT") << "grid NOT master " << QList<qint32>{1};
        QTest::newRow("OR") << "master OR drag " << QList<qint32>{3, 4, 5};
        // Both tips have the same text and so the same weight. This row is not sorted before it is
        // compared, so it also relies on ties going by article id.
        QTest::newRow("tips share their text") << "drag drop" << QList<qint32>{4, 5};
        QTest::newRow("title field") << "title:piece " << QList<qint32>{1, 3};
        // Words without a field are looked for in the text only. "Piece" occurs in two titles and
        // in no text.
        QTest::newRow("title is no text") << "piece " << QList<qint32>{};
        // Lists everything the index holds: 6 is absent for want of a PDF, 8 because its issue is
        // past the last one.
        QTest::newRow("author field") << "author:archer " << QList<qint32>{1, 2, 3, 4, 5, 7};
        // An article whose PDF has no text is still in the index with its title.
        QTest::newRow("blank text article by its title") << "title:blank " << QList<qint32>{7};
        QTest::newRow("nothing to look for") << "  " << QList<qint32>{};
    }
    void searches()
    {
        QFETCH(QString, text);
        QFETCH(QList<qint32>, ids);
        // The ids come in ranked order and are compared in that order, except in the groups sorted
        // below.
        QList<qint32> found = ranked(text);
        // Where the ranking is no part of the case, ties and all: by id.
        if (QByteArray(QTest::currentDataTag()).startsWith("author") || QByteArray(QTest::currentDataTag()).startsWith("OR")
            || QByteArray(QTest::currentDataTag()).startsWith("title"))
            std::sort(found.begin(), found.end());
        QCOMPARE(found, ids);
    }

    void firstPageAgreesWithTheRankedList()
    {
        TextSearch search(dir_.path());
        // A single letter counts as an unfinished word, so it matches all words that begin with
        // it. "Page" alone brings in articles 1, 4 and 5, enough for a list longer than the first
        // page asked for below.
        QVERIFY(search.setText("p"));
        const std::vector<qint32> all = search.rankedIds();
        QVERIFY(all.size() >= 3);
        // Asks for two rows, with a snippet for the first one only. Their order has to be that of
        // rankedIds(), or a list filled from both would show one article and open another.
        const FirstMatches first = search.firstMatches(2, 1);
        QCOMPARE(first.first.size(), 2);
        QCOMPARE(first.first[0].articleId, all[0]);
        QCOMPARE(first.first[1].articleId, all[1]);
        QVERIFY(!first.first[0].snippet.isEmpty());
        QVERIFY(first.first[1].snippet.isEmpty()); // only where asked
        // The count is for the whole result, not for the two rows returned.
        QVERIFY(first.count >= 3);
    }

    void snippetsMarkTheWordsAndKeepTheAccents()
    {
        TextSearch search(dir_.path());
        QVERIFY(search.setText("cafe zurich"));
        // matches() takes ids and returns their rows, whether or not the search finds them. An id
        // that is not in the index, such as 99 below, gives no row.
        const QList<TextMatch> rows = search.matches({1, 2}, true);
        QCOMPARE(rows.size(), 2); // an article that does not match still has its place and title
        QCOMPARE(rows[0].title, QString("Long piece"));
        QCOMPARE(rows[0].type, QString("Article"));
        QCOMPARE(rows[0].issue, 1);
        // The words were typed without accents, and the marks stand around the spelling used in
        // the article.
        QVERIFY2(rows[0].snippet.contains("<b>café</b>") && rows[0].snippet.contains("<b>Zürich</b>"),
                 qPrintable(rows[0].snippet));
        QVERIFY2(snippetPlain(rows[0].snippet).contains("Le Résumé du café à Zürich"), qPrintable(rows[0].snippet));
        QVERIFY(search.matches({99}, true).isEmpty());
    }

    void snippetsAreEscaped()
    {
        const QString original = QStringLiteral("<i>é</i> & grid");
        const QString folded = foldedAccents(original);
        QCOMPARE(folded, QString("<i>e</i> & grid"));
        // The snippet is made from the folded text and gets its accents back from the original.
        // Both have the letter at index 3, after "<i>", but in the escaped snippet it is at index
        // 9, because each entity stands for one character of text.
        QCOMPARE(snippetWithAccents("&lt;i&gt;e&lt;/i&gt; &amp; <b>grid</b>", original, folded),
                 QString("&lt;i&gt;é&lt;/i&gt; &amp; <b>grid</b>"));
        // The way back: the marks are dropped and the entities decoded, which gives the original
        // text again.
        QCOMPARE(snippetPlain("&lt;i&gt;é&lt;/i&gt; &amp; <b>grid</b>"), original);
    }

    void anyTextIsSearchedOrRefusedInWords_data()
    {
        QTest::addColumn<QString>("text");
        // Quotes, brackets, operators and field names, alone, unfinished or misplaced. Each row is
        // named after its text, so a failure shows which one it was.
        for (const char* t : {"\"", "\"\"", "\"grid", "grid\"", "*", "grid**", "*grid", "-grid", "grid -print", "^grid",
                              "NEAR(grid print)", "grid NEAR print", "grid AND print", "grid OR print", "NOT grid",
                              "grid NOT print", "(grid", "grid)", "()", "title:grid", "Body:grid", "{Body}:grid",
                              "rank:1", "grid + print", "'; DROP TABLE TEXT; --", "\\", "%", "_", "[grid]", ":", "AND",
                              "grid AND (", "OR OR", "\"a\"\"b\"", "author:", "title:(x", "   ", ""})
            QTest::newRow(t) << QString::fromUtf8(t);
        // The length is given because a conversion that stops at the first NUL would keep just
        // "gr". The five characters are g, r, NUL, i and d.
        QTest::newRow("NUL") << QString::fromUtf16(u"gr\0id", 5);
        QTest::newRow("NUL alone") << QString(QChar(0));
        QTest::newRow("emoji") << QString::fromUtf8("😀 grid");
        // "grid print " has 11 characters, so 910 of them make 10,010, cut to exactly 10,000.
        QTest::newRow("10,000 characters") << QString("grid print ").repeated(910).left(10000);
        QTest::newRow("10,000 quotes") << QString(10000, QChar('"'));
    }
    // No row says which result it expects. A text may hold nothing to look for, give matches or be
    // refused, but a refusal has to be an Error of the search kind. Any other exception is not
    // caught here and fails the test.
    void anyTextIsSearchedOrRefusedInWords()
    {
        QFETCH(QString, text);
        TextSearch search(dir_.path());
        try {
            if (search.setText(text)) {
                const std::vector<qint32> all = search.rankedIds();
                const FirstMatches first = search.firstMatches(50, 50);
                // The first page is part of the full list, so it can never be longer.
                QVERIFY(first.first.size() <= qsizetype(all.size()));
            }
        } catch (const Error& e) {
            // A refusal in the reader's words: one line, none of the library's own.
            QCOMPARE(e.kind(), kSearchError);
            QVERIFY2(!e.message().contains('\n') && !e.message().contains("Xapian") && !e.message().contains("Query"),
                     qPrintable(e.message()));
        }
    }

    // A real article's text pasted answers; beyond the bound, a refusal that says it.
    void longSearchesAreBounded()
    {
        QTemporaryDir dir;
        QString article;
        QStringList pages;
        for (int page = 0; page < 20; ++page) {
            QString text;
            // The 20 pages of 100 words make 2,000 words, but the remainder keeps the numbers from
            // 0 to 699. The first 600 of these words occur three times and the last 100 twice.
            for (int w = 0; w < 100; ++w)
                text += QStringLiteral("word%1 ").arg((page * 100 + w) % 700);
            pages.append(text);
            article += text;
        }
        writeTextCollection(dir.path(), {{1, "Article", "Long", 1, pages}, {2, "Article", "Other", 1, {"word1"}}});
        writeTextIndex(dir.path(), true);
        // All words are required, and article 2 has just "word1", so the pasted text finds article
        // 1 alone.
        QCOMPARE(rankedIn(dir.path(), article), QList<qint32>{1});
        TextSearch search(dir.path());
        QVERIFY(search.setText(article));
        QCOMPARE(search.firstMatches(20, 20).first.size(), 1);
        try {
            // Repeated words count towards the bound: this is a single word, said once too often.
            search.setText(QString("grid ").repeated(TextSearch::MaxWords + 1));
            QFAIL("a search beyond the bound ran");
        } catch (const Error& e) {
            // The message must name the limit, so that the reader knows how much to cut.
            QVERIFY2(e.message().contains(QString::number(TextSearch::MaxWords)), qPrintable(e.message()));
        }
    }

    void aStopIsAnsweredInEveryStage()
    {
        TextSearch search(dir_.path());
        bool stop = false;
        // The function holds the flag by reference, so setting it later stops a search object that
        // is already in use. While the flag is false, the calls below must work as usual.
        search.stopWhen([&] { return stop; });
        QVERIFY(search.setText("grid"));
        QCOMPARE(search.firstMatches(10, 10).first.size(), 2);
        stop = true;
        // The same object is asked three more times. Each call must notice the stop for itself,
        // also after an earlier call has thrown.
        QVERIFY_THROWS_EXCEPTION(SearchStopped, search.firstMatches(10, 10));
        QVERIFY_THROWS_EXCEPTION(SearchStopped, search.rankedIds());
        QVERIFY_THROWS_EXCEPTION(SearchStopped, search.matches({3}, true));
    }

    void findCommandPrintsTheRankedList()
    {
        int status = -1;
        const QString out = runTool(runFindCommand, {dir_.path(), "grid"}, status);
        QCOMPARE(status, 0);
        // The output includes what went to the error stream, so two lines also mean that no
        // message was printed.
        const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        const QStringList fields = lines[0].split('\t');
        QCOMPARE(fields.size(), 4);
        // The fields are id, issue, title and snippet, separated by tabs. The snippet comes
        // without marks because it is read in a terminal or by a script.
        QCOMPARE(fields.mid(0, 3), (QStringList{"3", "2", "Grid piece"}));
        QVERIFY(fields[3].contains("grid") && !fields[3].contains("<b>"));
        QVERIFY(lines[1].startsWith("1\t1\tLong piece\t"));
        QCOMPARE(runTool(runFindCommand, {dir_.path(), "--limit", "1", "grid"}, status).count('\n'), 1);
        // Finding nothing is not an error: no output and status 0. A search that cannot be read
        // gives 1, and a call without a search text gives 2.
        QCOMPARE(runTool(runFindCommand, {dir_.path(), "nothing-like-this "}, status), QString());
        QCOMPARE(status, 0);
        QVERIFY(runTool(runFindCommand, {dir_.path(), "grid AND ("}, status).contains("Find cannot read this search"));
        QCOMPARE(status, 1);
        runTool(runFindCommand, {dir_.path()}, status);
        QCOMPARE(status, 2);
    }

    void updatesOnlyChangedDocuments()
    {
        QTemporaryDir dir;
        writeTextCollection(dir.path(), smallCollection(), 5);
        int status = -1;
        QVERIFY(runTool(runTextCommand, {dir.path()}, status).contains("built anew"));
        QCOMPARE(status, 0);
        QVERIFY(textIndexProblems(dir.path()).isEmpty());

        // A new version of one PDF, a PDF for the article that had none.
        writeTextPdf(dir.filePath("PDF/0003.PDF"), {"Now about sockets only."});
        {
            // The new PDF may be written within the same clock tick as the old one. Five seconds
            // ahead, its time is sure to differ. The inner block closes the file before the index
            // is checked and built.
            QFile changed(dir.filePath("PDF/0003.PDF"));
            QVERIFY(changed.open(QIODevice::ReadWrite));
            QVERIFY(changed.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        }
        writeTextPdf(dir.filePath("PDF/0006.PDF"), {"Found at last: a grid."});
        QCOMPARE(textIndexProblems(dir.path()).size(), 2); // 0003 changed, 0006 not in it

        const TextIndexReport report = writeTextIndex(dir.path(), false);
        QVERIFY(report.incremental);
        // Two documents are read, the changed one and the new one. The others keep what the index
        // has for them.
        QCOMPARE(report.documentsRead, 2);
        QVERIFY(textIndexProblems(dir.path()).isEmpty());
        // Article 3 no longer says "grid" and must be gone from the result, so its old text was
        // replaced and not added to. Article 6 comes first because its text is far shorter than
        // that of article 1.
        QCOMPARE(rankedIn(dir.path(), "grid "), (QList<qint32>{6, 1}));
        QCOMPARE(rankedIn(dir.path(), "sockets"), QList<qint32>{3});
        QCOMPARE(rankedIn(dir.path(), "zurich"), QList<qint32>{1}); // kept from the index, not read again

        // Nothing has changed since the last build, and yet all six documents are read: --full
        // does not use the existing index.
        QVERIFY(runTool(runTextCommand, {dir.path(), "--full"}, status).contains("built anew: 6 documents read"));
    }

    void damagedIndexIsReportedAndRebuilt()
    {
        QTemporaryDir dir;
        writeTextCollection(dir.path(), smallCollection(), 5);
        write(dir.filePath("TEXT.XDB"), QByteArray(8192, 'x'));
        try {
            // Opening is enough to find the damage; no search text has been set.
            TextSearch search(dir.path());
            QFAIL("a damaged TEXT.XDB opened");
        } catch (const Error& e) {
            QCOMPARE(e.kind(), kind::Database);
            QVERIFY2(e.message().contains(kRebuildTextIndex), qPrintable(e.message()));
        }
        const QStringList problems = textIndexProblems(dir.path());
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.first().contains(kRebuildTextIndex), qPrintable(problems.first()));
        // The collection check reports the same damage as one finding and does not throw.
        QCOMPARE(countOf(checkCollection(dir.path()), FindingKind::TextIndex), 1);

        // The same call that updates a sound index falls back to a full build when the one it
        // finds cannot be read.
        const TextIndexReport report = writeTextIndex(dir.path(), false);
        QVERIFY(!report.incremental);
        QCOMPARE(report.articles, 6);
        QCOMPARE(rankedIn(dir.path(), "grid"), (QList<qint32>{3, 1}));
    }

    // A collection from an older version: one clear message everywhere, and text makes it new.
    void oldTextIndexSaysToRebuild()
    {
        QTemporaryDir dir;
        writeTextCollection(dir.path(), smallCollection(), 5);
        // The start of a database file followed by zeros, under the old name, with no TEXT.XDB
        // beside it. The file name is what marks the collection as an old one.
        write(dir.filePath("TEXT.DB"), QByteArray("SQLite format 3") + QByteArray(4096, '\0'));
        try {
            TextSearch search(dir.path());
            QFAIL("an old TEXT.DB was searched");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(kRebuildTextIndex), qPrintable(e.message()));
        }
        int status = -1;
        QVERIFY(runTool(runFindCommand, {dir.path(), "grid"}, status).contains(kRebuildTextIndex));
        QCOMPARE(status, 1);
        QCOMPARE(countOf(checkCollection(dir.path()), FindingKind::TextIndex), 1);
        // The text command builds the new index and removes the old file, after which the search
        // and the check work as for a new collection.
        QVERIFY(runTool(runTextCommand, {dir.path()}, status).contains("Removed the old TEXT.DB"));
        QCOMPARE(status, 0);
        QVERIFY(!QFile::exists(dir.filePath("TEXT.DB")));
        QCOMPARE(rankedIn(dir.path(), "grid"), (QList<qint32>{3, 1}));
        QVERIFY(textIndexProblems(dir.path()).isEmpty());
    }

    void failedBuildLeavesTheDirectoryAsItWas()
    {
        QTemporaryDir dir;
        writeTextCollection(dir.path(), smallCollection(), 5);
        // Without the article table the build cannot know what to index, so it fails.
        QFile::remove(dir.filePath("ARTICLE.DB"));
        // Hidden entries are listed too, so that a half-written file left behind would show. The
        // listing compares names, not contents.
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QVERIFY_THROWS_EXCEPTION(Error, writeTextIndex(dir.path(), false));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }
};

// As the test class is declared in this .cpp file, its moc output is included after it.
QTEST_MAIN(TestFullText)
#include "test_full_text.moc"
