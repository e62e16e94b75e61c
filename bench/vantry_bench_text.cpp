// Full-text search: the text index at 100,000 articles of about 2,000 words
// (generated straight into TEXT.DB, no PDFs), the first ranked page of several
// searches, TEXT.DB's size against the text's; and the whole pipeline from real
// PDFs on a small collection, in pages per second.
//   vantry-bench-text [large|small] [stretches=N] [searches]   (large by default, cached below the user's cache directory;
//   `searches`: the search rows alone; `stretches=N` before it: the ranker's stretches, 1 for one thread)
#include "Measure.h"

#include "collection/CollectionWriter.h"
#include "collection/TextIndexBuild.h"
#include "data/Connection.h"
#include "data/TableFileWriter.h"
#include "find/FindWindow.h"
#include "fulltext/TextIndex.h"
#include "fulltext/SearchExpression.h"
#include "fulltext/TextRanker.h"
#include "fulltext/TextSearch.h"
#include "fulltext/TextTerms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

using namespace vantry;
using namespace vantry::bench;

namespace {

constexpr int WordsPerArticle = 2000;
// With up to four of 24 syllables there are 331,776 four-syllable combinations to draw from. Three
// at most would give 14,424, and the loop in vocabulary() would never reach 40,000 words.
constexpr int Vocabulary = 40000;

// A small xorshift generator. A fixed seed gives the same sequence in each run, which the cached
// index and its searches rely on.
class Dice {
public:
    // A zero state would stay zero forever, so the lowest bit is forced on: seed 20261222 starts
    // as 20261223.
    explicit Dice(quint64 seed) : state_(seed | 1) {}
    quint64 next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The result
    // can be 0 but never 1.
    double unit() { return double(next() >> 11) / double(1ull << 53); }

private:
    quint64 state_;
};

// Pronounceable words from syllables; word k is the k-th most frequent.
QStringList vocabulary()
{
    const char* const syllables[] = {"ka", "lo", "mi", "ra", "te", "su", "vin", "dor", "pel", "qua", "bri", "zen",
                                     "mo", "tar", "eli", "gus", "ne", "pho", "ri", "sta", "ul", "wex", "yo", "fi"};
    QStringList words;
    // The seed must stay fixed: the index builder and the search rows each make their own list and
    // need word k to be the same in both.
    Dice dice(7);
    while (words.size() < Vocabulary) {
        QString w;
        const int n = 1 + int(dice.next() % 4);
        for (int i = 0; i < n; ++i)
            w += QLatin1String(syllables[dice.next() % 24]);
        // Different draws can spell the same word. Repeats are dropped, so the position in the
        // list stays a unique rank.
        if (!words.contains(w))
            words.append(w);
    }
    return words;
}

// Rank by a log-uniform pick: a few words very common, most rare (close to Zipf).
int pickRank(Dice& dice) { return std::min(Vocabulary - 1, int(std::pow(double(Vocabulary), dice.unit())) - 1); }

// What the report needs to know about an index. The figures are also kept in the directory's
// marker file, so a cached index still reports its original build time.
struct Built {
    QString dir;
    double seconds = 0;
    qint64 textBytes = 0;
};

// A collection cached before TEXT.DB listed its terms gets the list, as the
// text command gives it to an older index.
void addTermList(const QString& dir)
{
    {
        // The inner block closes this connection before the same file is opened for writing.
        const std::unique_ptr<Connection> connection = Connection::ownFor(dir);
        if (termListState(*connection) == TermListState::Sound)
            return;
    }
    const auto start = Clock::now();
    TableFileWriter file(dir, kTextTable, textIndexFile(dir));
    writeTextTerms(file);
    file.commit();
    // Printed by itself and not added to the stored build time.
    std::printf("the cached TEXT.DB got its term list in %.1f s\n", millisecondsSince(start) / 1000.0);
}

// Reuses the directory if its marker file exists, otherwise deletes whatever is there and builds
// afresh. The directory name holds only the number of articles, so after a change to the
// vocabulary, the seeds or the words per article the cached directory must be deleted by hand.
Built buildLarge(const QString& cacheDir, int articles)
{
    Built built;
    built.dir = QDir(cacheDir).filePath(QStringLiteral("text-%1").arg(articles));
    const QString done = QDir(built.dir).filePath(QStringLiteral(".complete"));
    if (QFileInfo::exists(done)) {
        QFile f(done);
        f.open(QIODevice::ReadOnly);
        // The marker holds the seconds and the text bytes with a blank between them; a missing
        // part reads as 0.
        const QList<QByteArray> parts = f.readAll().split(' ');
        built.seconds = parts.value(0).toDouble();
        built.textBytes = parts.value(1).toLongLong();
        addTermList(built.dir);
        return built;
    }
    QDir(built.dir).removeRecursively();
    QDir().mkpath(built.dir);
    const QStringList words = vocabulary();
    QList<ArticleRow> rows;
    for (int id = 1; id <= articles; ++id) {
        ArticleRow a;
        a.id = id;
        a.type = QStringLiteral("Article");
        a.title = QStringLiteral("Article %1").arg(id);
        // Spreads the articles over issues of 100: article 250 lands in issue 3 on page 50.
        a.issue = 1 + id / 100;
        a.page = id % 100;
        a.author1 = 1;
        rows.append(a);
    }
    writeArticleTable(built.dir, rows);

    // The word list and the article table are finished by now. The time covers generating the
    // bodies, inserting, merging, the term list and the commit.
    const auto start = Clock::now();
    TableFileWriter file(built.dir, kTextTable);
    file.exec(kTextTableSchema);
    {
        // The block destroys the statement before the merge and the commit below.
        Statement insert = file.prepare("INSERT INTO TEXT(rowid, \"Article ID\", \"Document\", \"Stamp\", \"Body\") VALUES (?,?,?,?,?)");
        Dice dice(20261222);
        for (int id = 1; id <= articles; ++id) {
            QString body;
            // A guess of eight characters a word, to avoid repeated regrowth; a longer body still
            // fits.
            body.reserve(WordsPerArticle * 8);
            for (int w = 0; w < WordsPerArticle; ++w) {
                // The rank is 40,000 raised to a number from 0 up to 1, less one. A draw of 0
                // gives rank 0 and 0.5 gives about rank 199, so half of all words come from
                // roughly the first 200. The first word alone takes about 6.5 percent.
                body += words[pickRank(dice)];
                body += (w % 15 == 14) ? QStringLiteral(". ") : QStringLiteral(" ");
            }
            const QByteArray utf8 = body.toUtf8();
            built.textBytes += utf8.size();
            insert.bind(1, qint64(id));
            // The row id and the article id are the same number, so a match's row id can be used
            // as the article's id.
            insert.bind(2, qint64(id));
            insert.bind(3, QString::number(id));
            insert.bind(4, QString());
            insert.bindUtf8(5, utf8);
            file.insert(insert);
            if (id % 10000 == 0)
                std::fprintf(stderr, "\r  indexed %d/%d", id, articles);
        }
    }
    // The full-text engine's special insert that merges the index into one segment, so searches
    // are timed on a compact index and not on leftovers of the insertion.
    file.exec("INSERT INTO TEXT(TEXT) VALUES('optimize')");
    writeTextTerms(file);
    file.commit();
    std::fprintf(stderr, "\n");
    built.seconds = millisecondsSince(start) / 1000.0;
    // Written last, after the commit, so an interrupted build leaves no marker and is started
    // again next time.
    QFile f(done);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray::number(built.seconds) + ' ' + QByteArray::number(built.textBytes));
    return built;
}

void searchRows(const Built& built, int articles, int stretches)
{
    const QStringList words = vocabulary();
    const std::unique_ptr<Connection> connection = Connection::ownFor(built.dir);
    // The position in the vocabulary sets the frequency. Word 3 is expected about 42 times in each
    // article of 2,000 words, word 20000 only some 940 times in all 100,000 articles.
    const struct {
        const char* name;
        QString text;
    } searches[] = {
        {"rare word", words[20000]},
        {"mid word", words[300]},
        {"common word", words[3]},
        {"two words", words[40] + QLatin1Char(' ') + words[500]},
        {"phrase", QLatin1Char('"') + words[0] + QLatin1Char(' ') + words[1] + QLatin1Char('"')},
        {"its words", words[0] + QLatin1Char(' ') + words[1]}, // the phrase's words anywhere in the text
        {"prefix", words[200].left(3) + QLatin1Char('*')},
        {"narrow prefix", words[200].left(5) + QLatin1Char('*')}, // few terms: spelt out as they are
    };
    // The first page as the Find window asks for it, through a ranker as its
    // worker keeps one (the last search's ranking dropped before each round),
    // the ranking alone, the snippets; and the engine's own rank function for
    // the same page, with whether both pages agree (ids in order, ranks).
    TextRanker ranker(*connection, stretches);
    auto start = Clock::now();
    // Takes the one-time costs in a search of its own, so that they do not fall on the first row
    // of the table.
    countArticleText(ranker, words[5]);
    std::printf("the ranker's first search (document lengths read, connections opened): %.1f ms\n\n",
                millisecondsSince(start));
    std::printf("%-14s %9s %11s %8s %9s %9s %5s   (ms, median of 5; engine: of 3)\n", "search", "matches",
                "first page", "ranked", "snippets", "engine", "same");
    for (const auto& s : searches) {
        std::vector<double> times, ranking, snipping, engine;
        int total = 0;
        // Six rounds, of which the first is a warm-up and is not recorded, leave the five behind
        // the median.
        for (int round = 0; round < 6; ++round) {
            countArticleText(ranker, QString()); // forgets the last search
            start = Clock::now();
            const TextMatches m = searchArticleText(ranker, s.text, FindWindow::PageSize, FindWindow::FirstSnippets);
            const double whole = millisecondsSince(start);
            // Forgets the search again, because the ranking just made would otherwise be at hand
            // and the next timing would not measure ranking.
            countArticleText(ranker, QString());
            start = Clock::now();
            const std::vector<RankedText> page = ranker.page(s.text, 0, FindWindow::PageSize);
            const double rank = millisecondsSince(start);
            // Snippets are made for the first few matches only, the same number the whole first
            // page asked for above, so the parts can be set against the whole.
            QList<qint32> ids;
            for (size_t i = 0; i < page.size() && int(i) < FindWindow::FirstSnippets; ++i)
                ids.append(qint32(page[i].id));
            start = Clock::now();
            articleSnippets(*connection, s.text, ids);
            const double snip = millisecondsSince(start);
            if (round > 0) {
                times.push_back(whole);
                ranking.push_back(rank);
                snipping.push_back(snip);
            }
            total = m.total;
        }
        // Fetched once more outside the timing, for the comparison with the engine's page.
        const std::vector<RankedText> ours = ranker.page(s.text, 0, FindWindow::PageSize);
        std::vector<RankedText> theirs;
        for (int round = 0; round < 3; ++round) {
            // Each round starts empty, so the comparison sees one page and not three strung
            // together.
            theirs.clear();
            start = Clock::now();
            // Preparing the statement is timed too. Ordering by row id after rank settles ties,
            // without which equal ranks could come in any order and the position-by-position
            // comparison would fail.
            Statement own = connection->prepare(QStringLiteral(
                "SELECT rank, rowid FROM TEXT WHERE TEXT MATCH ?1 ORDER BY rank, rowid LIMIT ?2"));
            own.bind(1, searchExpression(s.text));
            own.bind(2, qint64(FindWindow::PageSize));
            while (own.step(QString()))
                theirs.push_back({own.real(0), own.integer(1)});
            engine.push_back(millisecondsSince(start));
        }
        // Both pages must have the same length and the same ids in the same places. Ranks may
        // differ by a 1e-12 part, since adding floating-point terms in another order changes the
        // last digits: a rank of -8 allows 8e-12.
        bool same = ours.size() == theirs.size();
        for (size_t i = 0; same && i < ours.size(); ++i)
            same = ours[i].id == theirs[i].id && std::abs(ours[i].rank - theirs[i].rank) <= 1e-12 * std::abs(theirs[i].rank);
        std::printf("%-14s %9d %11.1f %8.1f %9.1f %9.1f %5s   %s\n", s.name, total, median(times), median(ranking),
                    median(snipping), median(engine), same ? "yes" : "NO", qPrintable(s.text));
    }
    const qint64 dbBytes = QFileInfo(QDir(built.dir).filePath(kTextIndexFileName)).size();
    // Megabytes here are millions of bytes, and the text size counts UTF-8 bytes.
    std::printf("\nindex of %d articles x %d words: built in %.1f s (%.1f MB of text/s, %.0f articles/s)\n", articles,
                WordsPerArticle, built.seconds, built.textBytes / 1e6 / built.seconds, articles / built.seconds);
    std::printf("TEXT.DB %.1f MB for %.1f MB of text (%.2f x)\n", dbBytes / 1e6, built.textBytes / 1e6,
                double(dbBytes) / double(built.textBytes));
}

// The Find window on the large index while a reader types, a letter every
// 150 ms (each letter outlasts the typing pause, so each starts a search that
// the next one stops): the longest the window's event loop waited.
void typingRows(const Built& built)
{
    const QStringList words = vocabulary();
    // A backspace character stands for one press of that key. The script types a common word,
    // erases it letter by letter, does the same with a rarer one and ends with a three-letter
    // prefix search. Words of 4 and 6 letters make 4 + 4 + 6 + 6 + 3 + 1 = 24 keys.
    const QString script = words[3] + QString(words[3].size(), QLatin1Char('\b')) + words[300]
                           + QString(words[300].size(), QLatin1Char('\b')) + words[200].left(3) + QLatin1Char('*');
    FindWindow window(built.dir);
    window.show();
    // Found by object name, so the name must match the one the window gives its edit field.
    auto* edit = window.findChild<QLineEdit*>(QStringLiteral("EditFind"));
    double longest = 0;
    auto last = Clock::now();
    QTimer tick;
    // Ticks every millisecond on the window's own event loop. A late tick means the loop was busy:
    // a handler that runs for 40 ms shows up as a gap of at least 40. A coarse timer would add
    // delays of its own.
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    int next = 0;
    Clock::time_point typedLast;
    QEventLoop loop;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, millisecondsSince(last));
        last = Clock::now();
        // Ends once all keys are typed and the window has searched for the text now in the field,
        // or 30 s after the last key. The script test comes first because typedLast has no meaning
        // before a key was typed.
        if (next == script.size() && (window.searchedText() == edit->text() || millisecondsSince(typedLast) > 30000))
            loop.quit();
    });
    QTimer typist;
    typist.setInterval(150);
    QObject::connect(&typist, &QTimer::timeout, [&] {
        if (next == script.size())
            return;
        if (script[next] == QLatin1Char('\b'))
            edit->backspace();
        else
            edit->insert(QString(script[next]));
        // Taken after the edit has handled the key, so the final waiting time starts when that
        // handling is over.
        typedLast = Clock::now();
        ++next;
    });
    tick.start();
    typist.start();
    loop.exec();
    // Completion is noticed on a tick, so this is exact to about a millisecond when the loop is
    // free. A value of 30,000 or more means the wait was given up.
    const double shown = millisecondsSince(typedLast);
    std::printf("\ntyping %d keys, one every 150 ms, into the Find window: longest wait of its event loop %.1f ms "
                "(a frame: 16.7 ms); the last text's matches shown %.0f ms after its last key (%d matches)\n",
                int(script.size()), longest, shown, window.matchCount());
}

// The pipeline a collection maker runs: PDFs written, read back, indexed.
void pdfThroughput()
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("PDF")));
    const QStringList words = vocabulary();
    Dice dice(99);
    CollectionData data;
    data.authors = {{1, QStringLiteral("Ann"), QString()}};
    const int documents = 60;
    const int pagesEach = 4;
    for (int id = 1; id <= documents; ++id) {
        data.articles.append({id, QStringLiteral("Article"), {}, QStringLiteral("A%1").arg(id), 1, 0, 0, 1, id, {}});
        // Names are padded to four digits: document 7 becomes 0007.PDF. The painter is declared
        // after the writer and so destroyed before it, which completes the file at the end of each
        // pass, ahead of the indexing.
        QPdfWriter pdf(dir.filePath(QStringLiteral("PDF/%1.PDF").arg(id, 4, 10, QLatin1Char('0'))));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        // At 72 dots per inch one unit is one point, so the text rectangle below lies within an A4
        // sheet of about 595 by 842.
        pdf.setResolution(72);
        QPainter p(&pdf);
        p.setFont(QFont(QStringLiteral("DejaVu Serif"), 10));
        for (int page = 0; page < pagesEach; ++page) {
            // The writer begins with a page already open, so a new one is needed only between
            // pages: 60 documents of 4 pages make 240.
            if (page > 0)
                pdf.newPage();
            QString text;
            for (int w = 0; w < 500; ++w)
                text += words[pickRank(dice)] + QLatin1Char(' ');
            p.drawText(QRectF(40, 40, 515, 760), Qt::TextWordWrap, text);
        }
    }
    writeCollection(dir.path(), data);
    QFile ini(dir.filePath(QStringLiteral("vantrycd.ini")));
    ini.open(QIODevice::WriteOnly);
    ini.write(QStringLiteral("[Vantry]\nPdfFiles=%1/PDF/\nLastIssue=99\n").arg(dir.path()).toUtf8());
    // Closing flushes the settings to disk before the indexer needs them to find the PDF folder.
    ini.close();
    // Writing the PDFs is left out of the time; reading them back and indexing are what is
    // measured.
    const auto start = Clock::now();
    const TextIndexReport report = writeTextIndex(dir.path(), true);
    const double seconds = millisecondsSince(start) / 1000.0;
    const qint64 dbBytes = QFileInfo(dir.filePath(kTextIndexFileName)).size();
    // The rate uses the pages the indexer reports as read, not the number written above.
    std::printf("from PDFs: %d pages of ~500 words in %.2f s = %.0f pages/s; TEXT.DB %.2f MB for %.2f MB of text (%.2f x)\n",
                report.pagesRead, seconds, report.pagesRead / seconds, dbBytes / 1e6, report.textBytes / 1e6,
                double(dbBytes) / double(report.textBytes));
}

} // namespace

int main(int argc, char* argv[])
{
    // The platform is chosen when the application object is made, so the variable must be set
    // before that. A value set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool small = argc > 1 && qstrcmp(argv[1], "small") == 0;
    // This word counts only as the last argument, while "small" counts only as the first. Any
    // other first argument gives the large index.
    const bool searchesOnly = argc > 1 && qstrcmp(argv[argc - 1], "searches") == 0;
    const int articles = small ? 1000 : 100000;
    int stretches = 0; // as the program chooses
    // Accepted at any position, the last one winning. A negative number or text that is not a
    // number becomes 0, which leaves the choice to the ranker.
    for (int i = 1; i < argc; ++i)
        if (qstrncmp(argv[i], "stretches=", 10) == 0)
            stretches = std::max(0, atoi(argv[i] + 10));
    if (!searchesOnly)
        pdfThroughput();
    // Needed even for the searches alone, since they run on this index; a cached one makes the
    // step short.
    const Built built = buildLarge(defaultCacheDir(), articles);
    searchRows(built, articles, stretches);
    if (!searchesOnly)
        typingRows(built);
    return 0;
}
