// Full-text search: the text index at 100,000 articles of about 2,000 words
// (generated straight into TEXT.XDB through the tool's writer, no PDFs), the
// first page Find shows for several searches against a floor (a bare program
// running the same Xapian query and formatting the same page) and against the
// engine's own FTS5 ranking of the same texts; the exact count; TEXT.XDB's size
// against the text's; typing into the Find window; and the whole pipeline from
// real PDFs on a small collection, in pages per second.
//   vantry-bench-text [large|small] [searches]   (large by default, cached below the user's cache
//   directory; `searches`: the search rows alone). For two cores: taskset -c 0,1 vantry-bench-text
#include "fulltext/XapianIndex.h" // first: see there

#include "Measure.h"

#include "collection/CollectionWriter.h"
#include "collection/TextIndexBuild.h"
#include "find/FindWindow.h"
#include "fulltext/TextIndex.h"
#include "fulltext/TextSearch.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

using namespace vantry;
using namespace vantry::bench;

namespace {

// The body length of each generated article. It is also printed in the summary, so text and report
// cannot drift apart. Changing it does not rebuild a cached index, whose directory is named by the
// article count alone.
constexpr int WordsPerArticle = 2000;
// Also the number of ranks: pickRank returns 0 to Vocabulary - 1 at most, and vocabulary() has to
// supply a word for each.
constexpr int Vocabulary = 40000;
constexpr int PageRows = 20; // the first page: the count, 20 ranked rows with snippets
const char* const FtsFile = "BENCHFTS.DB"; // the same texts in an FTS5 table, for the engine's own ranking

// A small xorshift generator with no state outside the object. The same seed gives the same
// sequence in each process and thread, and on that rests the agreement between texts written once
// and searches made up later.
class Dice {
public:
    // An all-zero state would stay zero for ever, so the lowest bit is forced on. An even seed
    // therefore gives the same sequence as the odd one after it: 6 and 7 are the same dice.
    explicit Dice(quint64 seed) : state_(seed | 1) {}
    quint64 next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The result
    // can be 0 but never reaches 1.
    double unit() { return double(next() >> 11) / double(1ull << 53); }

private:
    quint64 state_;
};

// Pronounceable words from syllables; word k is the k-th most frequent.
QStringList vocabulary()
{
    // There are 24 entries, the number the draw below is reduced by; the two have to change
    // together.
    const char* const syllables[] = {"ka", "lo", "mi", "ra", "te", "su", "vin", "dor", "pel", "qua", "bri", "zen",
                                     "mo", "tar", "eli", "gus", "ne", "pho", "ri", "sta", "ul", "wex", "yo", "fi"};
    QStringList words;
    // A fixed seed, so each call returns the same list in the same order. searchRows relies on
    // this to pick words by rank for an index that an earlier run may have written.
    Dice dice(7);
    while (words.size() < Vocabulary) {
        QString w;
        const int n = 1 + int(dice.next() % 4);
        for (int i = 0; i < n; ++i)
            w += QLatin1String(syllables[dice.next() % 24]);
        // A repeated word would hold two ranks and be more frequent than either says. The check
        // scans the whole list, which makes building it slow, so callers do it once and pass the
        // list on.
        if (!words.contains(w))
            words.append(w);
    }
    return words;
}

// Rank by a log-uniform pick: a few words very common, most rare (close to Zipf).
int pickRank(Dice& dice) { return std::min(Vocabulary - 1, int(std::pow(double(Vocabulary), dice.unit())) - 1); }

// Both words follow from the id alone: article 60 gets words[20] (420 % 400) and words[780]. The
// first word repeats every 400 articles, so a title search for words[20] has many matches.
QString titleOf(const QStringList& words, int id)
{
    return QStringLiteral("%1 %2").arg(words[(id * 7) % 400], words[(id * 13) % 3000]);
}

// The figures of one build. They are stored in the marker file, so a later run that reuses the
// index can still print them.
struct Built {
    QString dir;
    double seconds = 0;    // TEXT.XDB, written and compacted
    double ftsSeconds = 0; // the FTS5 table
    qint64 textBytes = 0;
};

// Ends the whole process on an error, since the steps after a failed statement would measure
// nothing useful.
void exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
        std::exit(1);
    }
}

// The text depends only on the word list and the id. The index threads and the FTS5 thread can
// therefore each generate it for themselves and still store the same bodies, with nothing shared
// but the read-only list.
QString articleText(const QStringList& words, int id)
{
    Dice dice(20261222u + quint64(id) * 7919u);
    QString body;
    body.reserve(WordsPerArticle * 8);
    for (int w = 0; w < WordsPerArticle; ++w) {
        // A unit() of 0.5 gives rank 199 (the square root of 40,000 is 200, less one), so about
        // half of all words drawn come from the first 199 of the list.
        body += words[pickRank(dice)];
        // A full stop after every 15th word (w = 14, 29, ...) breaks the body into sentences.
        body += (w % 15 == 14) ? QStringLiteral(". ") : QStringLiteral(" ");
    }
    return body;
}

// The same texts into FTS5, on a thread of its own beside the index's shards.
double writeFts(const QString& dir, const QStringList& words, int articles)
{
    // The time includes generating the texts, as the index's does, so the two build times cover
    // the same work.
    const auto start = Clock::now();
    sqlite3* fts = nullptr;
    sqlite3_open(QFile::encodeName(QDir(dir).filePath(QString::fromLatin1(FtsFile))).constData(), &fts);
    // Without a journal an interrupted build cannot be rolled back. That is acceptable here
    // because buildLarge starts from an empty directory whenever its marker is absent.
    exec(fts, "PRAGMA journal_mode=OFF");
    exec(fts, "CREATE VIRTUAL TABLE BENCHFTS USING fts5(Body, tokenize = 'unicode61 remove_diacritics 2')");
    // One transaction around all the rows; otherwise each insert would commit on its own.
    exec(fts, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(fts, "INSERT INTO BENCHFTS(rowid, Body) VALUES (?, ?)", -1, &insert, nullptr);
    for (int id = 1; id <= articles; ++id) {
        const QByteArray utf8 = articleText(words, id).toUtf8();
        // The rowid is the article id, so both engines name an article by the same number.
        sqlite3_bind_int64(insert, 1, id);
        sqlite3_bind_text(insert, 2, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        // A statement that has been stepped must be reset before new values can be bound for the
        // next article.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(fts, "COMMIT");
    // Merges the FTS5 index into a single segment, the counterpart of the compaction TEXT.XDB
    // gets, so that neither engine is searched in a fragmented state.
    exec(fts, "INSERT INTO BENCHFTS(BENCHFTS) VALUES('optimize')");
    sqlite3_close(fts);
    return millisecondsSince(start) / 1000.0;
}

// The index in shards of consecutive ids, each through the tool's writer on a
// thread of its own, then merged by Xapian's compaction into one TEXT.XDB.
Built buildLarge(const QString& cacheDir, int articles)
{
    Built built;
    built.dir = QDir(cacheDir).filePath(QStringLiteral("text-xapian-%1").arg(articles));
    // Written as the last step of a build. Its presence means that everything before it finished,
    // so an interrupted build is never reused.
    const QString done = QDir(built.dir).filePath(QStringLiteral(".complete"));
    if (QFileInfo::exists(done)) {
        QFile f(done);
        f.open(QIODevice::ReadOnly);
        // Three numbers separated by blanks, in the order they are written at the end: index
        // seconds, FTS5 seconds, text bytes. value() gives an empty entry for a missing one, which
        // reads as 0.
        const QList<QByteArray> parts = f.readAll().split(' ');
        built.seconds = parts.value(0).toDouble();
        built.ftsSeconds = parts.value(1).toDouble();
        built.textBytes = parts.value(2).toLongLong();
        return built;
    }
    // Whatever an interrupted build left behind goes first, so that old shards or a partial FTS5
    // file cannot mix with the new ones.
    QDir(built.dir).removeRecursively();
    QDir().mkpath(built.dir);
    const QStringList words = vocabulary();
    QList<ArticleRow> rows;
    for (int id = 1; id <= articles; ++id) {
        ArticleRow a;
        a.id = id;
        a.type = QStringLiteral("Article");
        a.title = titleOf(words, id);
        // A hundred articles to an issue: id 250 is issue 3, page 50. The writer threads below
        // compute the issue the same way, and the two have to agree.
        a.issue = 1 + id / 100;
        a.page = id % 100;
        a.author1 = 1;
        rows.append(a);
    }
    writeArticleTable(built.dir, rows);

    // Set before the writers are made, so that it is in place when they open their databases. Four
    // times 2,500 documents is together what one writer would hold at 10,000.
    qputenv("XAPIAN_FLUSH_THRESHOLD", "2500"); // four writers at once: each keeps less in memory
    constexpr int Shards = 4;
    // Added to by all four threads, hence atomic. It counts the bodies only, not the titles.
    std::atomic<qint64> textBytes{0};
    std::atomic<int> written{0};
    // Starts after the vocabulary and the article table are done, so built.seconds covers making
    // the writers, generating and indexing the texts, finishing and compacting.
    const auto start = Clock::now();
    // Made and finished here: the tool's interrupt cleanup is not for several threads at once.
    std::vector<std::unique_ptr<TextIndexWriter>> writers;
    for (int shard = 0; shard < Shards; ++shard) {
        QDir(built.dir).mkpath(QStringLiteral("shard%1").arg(shard));
        writers.push_back(std::make_unique<TextIndexWriter>(QDir(built.dir).filePath(QStringLiteral("shard%1").arg(shard))));
    }
    std::vector<std::thread> threads;
    for (int shard = 0; shard < Shards; ++shard) {
        threads.emplace_back([&, shard] {
            // Each thread touches only its own writer, so no lock is needed.
            TextIndexWriter& writer = *writers[size_t(shard)];
            // Multiplying before dividing makes the ranges meet without a gap or an overlap: of
            // 100,000 articles, shard 1 takes 25,001 to 50,000 and shard 2 goes on at 50,001.
            for (int id = 1 + shard * articles / Shards; id <= (shard + 1) * articles / Shards; ++id) {
                const QByteArray utf8 = articleText(words, id).toUtf8();
                textBytes += utf8.size();
                writer.add(id, {titleOf(words, id), QStringLiteral("Article"), 1 + id / 100, {QStringLiteral("Ann Archer")}, {}},
                           QString::number(id), QString(), utf8);
                // The increment hands each thread a different value, so a multiple of 10,000 is
                // seen by one thread only; the number printed is loaded again and may already be a
                // little higher.
                if (++written % 10000 == 0)
                    std::fprintf(stderr, "\r  indexed %d/%d", written.load(), articles);
            }
        });
    }
    double ftsSeconds = 0;
    // Runs while the shards are written, so the two builds compete for the cores and neither time
    // is that of a build on its own. ftsSeconds may be read only after the join.
    std::thread ftsThread([&] { ftsSeconds = writeFts(built.dir, words, articles); });
    for (std::thread& t : threads)
        t.join();
    for (auto& writer : writers)
        writer->finish();
    {
        // The block closes the shard databases before their directories are removed below.
        Xapian::Database shards;
        for (int shard = 0; shard < Shards; ++shard)
            shards.add_database(Xapian::Database(
                QFile::encodeName(QDir(built.dir).filePath(QStringLiteral("shard%1/%2").arg(shard).arg(kTextIndexFileName)))
                    .toStdString()));
        // NO_RENUMBER keeps the document ids of the shards, which Xapian accepts only if their id
        // ranges do not overlap. That is why the shards take consecutive ids and not every fourth
        // one.
        shards.compact(QFile::encodeName(QDir(built.dir).filePath(kTextIndexFileName)).toStdString(),
                       Xapian::DBCOMPACT_SINGLE_FILE | Xapian::DBCOMPACT_NO_RENUMBER);
    }
    built.seconds = millisecondsSince(start) / 1000.0;
    // Joined after built.seconds is taken, so waiting for a slower FTS5 build is not charged to
    // the index.
    ftsThread.join();
    for (int shard = 0; shard < Shards; ++shard)
        QDir(QDir(built.dir).filePath(QStringLiteral("shard%1").arg(shard))).removeRecursively();
    std::fprintf(stderr, "\n");
    built.ftsSeconds = ftsSeconds;
    built.textBytes = textBytes;
    QFile f(done);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray::number(built.seconds) + ' ' + QByteArray::number(built.ftsSeconds) + ' '
            + QByteArray::number(built.textBytes));
    return built;
}

// The floor: the same query through Xapian's own parser with the same
// settings, the same first page formatted as lines, nothing of the program's.
class Floor {
public:
    explicit Floor(const QString& file)
        : db_(QFile::encodeName(file).toStdString()), stemmer_(textindex::Stemmer)
    {
        // The parser needs the database to expand wildcards and partial words into the terms that
        // exist in it.
        parser_.set_database(db_);
        parser_.set_stemmer(stemmer_);
        parser_.set_stemming_strategy(Xapian::QueryParser::STEM_SOME);
        parser_.set_default_op(Xapian::Query::OP_AND);
        parser_.add_prefix("title", textindex::TitlePrefix);
        parser_.add_prefix("author", textindex::AuthorPrefix);
        parser_.add_prefix("keyword", textindex::KeywordPrefix);
        // The same limit on expanded words as TextSearch has. Without it a short prefix could make
        // the floor run a much larger query than the program does.
        parser_.set_max_expansion(TextSearch::MaxPrefixWords, Xapian::Query::WILDCARD_LIMIT_MOST_FREQUENT,
                                  Xapian::QueryParser::FLAG_WILDCARD | Xapian::QueryParser::FLAG_PARTIAL);
    }
    // The page's text; `count` the estimate.
    std::string firstPage(const std::string& text, int& count)
    {
        // Flags given here replace the parser's defaults, so each kind of syntax wanted has to be
        // named. FLAG_PARTIAL is what treats a last word with no blank after it as still being
        // typed.
        const unsigned flags = Xapian::QueryParser::FLAG_PHRASE | Xapian::QueryParser::FLAG_BOOLEAN
                               | Xapian::QueryParser::FLAG_LOVEHATE | Xapian::QueryParser::FLAG_WILDCARD
                               | Xapian::QueryParser::FLAG_PARTIAL;
        Xapian::Enquire enquire(db_);
        enquire.set_query(parser_.parse_query(text, flags));
        const Xapian::MSet mset = enquire.get_mset(0, PageRows);
        // Only the first page is asked for, so Xapian need not visit every match, and this count
        // can differ from the exact one.
        count = int(mset.get_matches_estimated());
        std::string page;
        for (auto it = mset.begin(); it != mset.end(); ++it) {
            const Xapian::Document doc = it.get_document();
            page += std::to_string(*it) + '\t' + doc.get_value(textindex::Title) + '\t'
                    + mset.snippet(doc.get_data(), 110, stemmer_, 0, "<b>", "</b>", "…") + '\n';
        }
        return page;
    }

private:
    Xapian::Database db_;
    Xapian::Stem stemmer_;
    Xapian::QueryParser parser_;
};

// The engine's own ranking of the same texts: the first page with its snippets, and the count.
double ftsPage(sqlite3* db, const QString& expression, int& count)
{
    const QByteArray text = expression.toUtf8();
    // Covers preparing and running both statements, since a search typed by a user would need the
    // page as well as the count.
    const auto start = Clock::now();
    sqlite3_stmt* page = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid, snippet(BENCHFTS, 0, '<b>', '</b>', '…', 16) FROM BENCHFTS "
                           "WHERE BENCHFTS MATCH ?1 ORDER BY rank LIMIT 20", -1, &page, nullptr);
    sqlite3_bind_text(page, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    // The body is empty on purpose: stepping is what ranks the rows, and the page itself is not
    // kept.
    while (sqlite3_step(page) == SQLITE_ROW) {
    }
    sqlite3_finalize(page);
    sqlite3_stmt* counting = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM BENCHFTS WHERE BENCHFTS MATCH ?1", -1, &counting, nullptr);
    sqlite3_bind_text(counting, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    // -1 stands for a count that could not be had, for example because the expression was not
    // accepted.
    count = sqlite3_step(counting) == SQLITE_ROW ? sqlite3_column_int(counting, 0) : -1;
    sqlite3_finalize(counting);
    return millisecondsSince(start);
}

void searchRows(const Built& built, int articles)
{
    const QStringList words = vocabulary();
    const struct {
        const char* name;
        QString text; // as typed into Find; a blank at the end: the last word is finished
        QString fts;  // the same for FTS5; empty where it has none
    } searches[] = {
        {"rare word", words[20000] + QLatin1Char(' '), words[20000]},
        {"common word", words[3] + QLatin1Char(' '), words[3]},
        {"two words", words[40] + QLatin1Char(' ') + words[500] + QLatin1Char(' '), words[40] + QLatin1Char(' ') + words[500]},
        {"phrase", QLatin1Char('"') + words[0] + QLatin1Char(' ') + words[1] + QLatin1Char('"'),
         QLatin1Char('"') + words[0] + QLatin1Char(' ') + words[1] + QLatin1Char('"')},
        {"its words", words[0] + QLatin1Char(' ') + words[1] + QLatin1Char(' '), words[0] + QLatin1Char(' ') + words[1]},
        {"prefix", words[200].left(3) + QLatin1Char('*'), words[200].left(3) + QLatin1Char('*')},
        {"typing", words[300].left(4), words[300].left(4) + QLatin1Char('*')}, // the last word partial
        {"field", QStringLiteral("title:") + words[20] + QStringLiteral(" ") + words[3] + QLatin1Char(' '), {}},
    };
    const QString index = QDir(built.dir).filePath(kTextIndexFileName);
    TextSearch search(built.dir);
    Floor floor(index);
    sqlite3* fts = nullptr;
    sqlite3_open_v2(QFile::encodeName(QDir(built.dir).filePath(QString::fromLatin1(FtsFile))).constData(), &fts,
                    SQLITE_OPEN_READONLY, nullptr);
    std::printf("first page: the count and %d ranked rows with snippets (ms, median of 7 after one not counted; FTS5: of 3)\n",
                PageRows);
    std::printf("%-12s %9s %6s %8s %8s %6s %9s %9s %9s\n", "search", "matches", "exact", "Vantry", "floor", "ratio",
                "all ranked", "FTS5", "FTS5 count");
    for (const auto& s : searches) {
        std::vector<double> ours, bare, ranked;
        FirstMatches first;
        int floorCount = 0;
        size_t all = 0;
        // Eight rounds, of which round 0 only warms the caches, leave seven values for the median.
        for (int round = 0; round < 8; ++round) {
            // Alternating which goes first, so neither always finds the other's pages in the cache.
            auto runOurs = [&] {
                const auto start = Clock::now();
                // Setting the text is part of the timed search, as parsing the query is part of
                // the floor's.
                search.setText(s.text);
                first = search.firstMatches(PageRows, PageRows);
                return millisecondsSince(start);
            };
            auto runFloor = [&] {
                const auto start = Clock::now();
                // The accents are folded here because the floor's parser gets the text directly;
                // the folding is inside the floor's time.
                const std::string page = floor.firstPage(utf8(foldedAccents(s.text)), floorCount);
                // Adds nothing to the time, but uses the page, so that building it cannot be
                // dropped as unused.
                return millisecondsSince(start) + 0 * double(page.size());
            };
            // In odd rounds the program runs first and `a` is its time; in even rounds `a` is the
            // floor's. The sorting into `ours` and `bare` below has to mirror this choice.
            const double a = round % 2 ? runOurs() : runFloor();
            const double b = round % 2 ? runFloor() : runOurs();
            const auto start = Clock::now();
            // Ranks every match of the text runOurs has set, so it must come after it in the
            // round. It is timed on its own and is not part of the first page.
            all = search.rankedIds().size();
            const double r = millisecondsSince(start);
            if (round > 0) {
                ours.push_back(round % 2 ? a : b);
                bare.push_back(round % 2 ? b : a);
                ranked.push_back(r);
            }
        }
        // A negative time marks a search with no FTS5 form, such as the field search; its columns
        // then stay "-".
        double ftsMs = -1;
        int ftsCount = -1;
        if (!s.fts.isEmpty()) {
            std::vector<double> times;
            for (int round = 0; round < 3; ++round)
                times.push_back(ftsPage(fts, s.fts, ftsCount));
            ftsMs = median(times);
        }
        char ftsText[32] = "-", ftsCountText[32] = "-";
        if (ftsMs >= 0) {
            std::snprintf(ftsText, sizeof ftsText, "%.1f", ftsMs);
            std::snprintf(ftsCountText, sizeof ftsCountText, "%d", ftsCount);
        }
        std::printf("%-12s %9d %6s %8.2f %8.2f %6.2f %9.1f %9s %9s   %s (all: %zu)\n", s.name, first.count,
                    first.exact ? "yes" : "about", median(ours), median(bare), median(ours) / median(bare), median(ranked),
                    ftsText, ftsCountText, qPrintable(s.text), all);
        // Not necessarily an error: the floor prints Xapian's estimate, and the line only shows
        // where the two counts part.
        if (floorCount != first.count)
            std::printf("  the floor counted %d\n", floorCount);
    }
    sqlite3_close(fts);
    // Sizes are read from the finished files, so they hold for a reused index too; the text's size
    // comes from the marker.
    const qint64 indexBytes = QFileInfo(index).size();
    const qint64 ftsBytes = QFileInfo(QDir(built.dir).filePath(QString::fromLatin1(FtsFile))).size();
    std::printf("\nindex of %d articles x %d words: TEXT.XDB written in 4 shards at once and compacted into one in %.1f s "
                "(FTS5 beside it on one thread: %.1f s)\n", articles,
                WordsPerArticle, built.seconds, built.ftsSeconds);
    std::printf("TEXT.XDB %.1f MB for %.1f MB of text (%.2f x; the text kept for snippets included); FTS5 %.1f MB (%.2f x)\n",
                indexBytes / 1e6, built.textBytes / 1e6, double(indexBytes) / double(built.textBytes), ftsBytes / 1e6,
                double(ftsBytes) / double(built.textBytes));
}

// The Find window on the large index while a reader types, a letter every
// 150 ms (each letter outlasts the typing pause, so each starts a search that
// the next one stops): the longest the window's event loop waited.
void typingRows(const Built& built)
{
    const QStringList words = vocabulary();
    // Types a word, takes it back with one backspace per letter, types the next, and ends on a
    // three-letter prefix with a star. A word of five letters thus makes ten keys.
    const QString script = words[3] + QString(words[3].size(), QLatin1Char('\b')) + words[300]
                           + QString(words[300].size(), QLatin1Char('\b')) + words[200].left(3) + QLatin1Char('*');
    FindWindow window(built.dir);
    window.show();
    auto* edit = window.findChild<QLineEdit*>(QStringLiteral("EditFind"));
    double longest = 0;
    auto last = Clock::now();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    // A tick is due every millisecond, so the gap between two ticks is how long the event loop was
    // held up: a handler that runs for 40 ms shows as a gap of at least 40.
    tick.setInterval(1);
    int next = 0;
    Clock::time_point typedLast;
    QEventLoop loop;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, millisecondsSince(last));
        last = Clock::now();
        // Looked at only once all keys are typed, so typedLast is set by then. The loop ends when
        // the window has searched for the text in the field, or 30 seconds after the last key so
        // that it cannot hang.
        if (next == script.size() && (window.searchedText() == edit->text() || millisecondsSince(typedLast) > 30000))
            loop.quit();
    });
    QTimer typist;
    typist.setInterval(150);
    QObject::connect(&typist, &QTimer::timeout, [&] {
        // The timer keeps firing while the last search runs; there is nothing left to type then.
        if (next == script.size())
            return;
        if (script[next] == QLatin1Char('\b'))
            edit->backspace();
        else
            edit->insert(QString(script[next]));
        typedLast = Clock::now();
        ++next;
    });
    tick.start();
    typist.start();
    loop.exec();
    // From the last key to the end of the loop. If the 30-second limit ended the wait, this shows
    // a little over 30,000 ms and the match count belongs to an unfinished search.
    const double shown = millisecondsSince(typedLast);
    std::printf("\ntyping %d keys, one every 150 ms, into the Find window: longest wait of its event loop %.1f ms "
                "(a frame: 16.7 ms); every match of the last text listed %.0f ms after its last key (%d matches)\n",
                int(script.size()), longest, shown, window.matchCount());
}

// The pipeline a collection maker runs: PDFs written, read back, indexed.
void pdfThroughput()
{
    // The directory and all the PDFs in it are deleted when the function returns, so this part is
    // built anew in each run.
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
        // The id is padded to four digits: article 7 becomes PDF/0007.PDF.
        QPdfWriter pdf(dir.filePath(QStringLiteral("PDF/%1.PDF").arg(id, 4, 10, QLatin1Char('0'))));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        // At 72 dots per inch one painter unit is one point, so the text rectangle of 515 x 760
        // fits on an A4 page of about 595 x 842.
        pdf.setResolution(72);
        QPainter p(&pdf);
        p.setFont(QFont(QStringLiteral("DejaVu Serif"), 10));
        for (int page = 0; page < pagesEach; ++page) {
            // The writer starts with a page open, so four pages need only three calls.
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
    // Closed, and thereby flushed, before the indexing starts; the folder of the PDFs is named in
    // this file.
    ini.close();
    // The clock starts after the PDFs are made, so the pages per second are those of reading and
    // indexing alone.
    const auto start = Clock::now();
    const TextIndexReport report = writeTextIndex(dir.path(), true);
    const double seconds = millisecondsSince(start) / 1000.0;
    std::printf("from PDFs: %d pages of ~500 words in %.2f s = %.0f pages/s; TEXT.XDB %.2f MB for %.2f MB of text (%.2f x)\n",
                report.pagesRead, seconds, report.pagesRead / seconds, report.indexBytes / 1e6, report.textBytes / 1e6,
                double(report.indexBytes) / double(report.textBytes));
}

} // namespace

int main(int argc, char* argv[])
{
    // Has to be set before the QApplication is made, which picks its platform then. A platform
    // chosen by the caller is left alone, so the windows can be shown on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool small = argc > 1 && qstrcmp(argv[1], "small") == 0;
    // Looks at the last argument, so "searches" works alone, on the large index, or after "small".
    const bool searchesOnly = argc > 1 && qstrcmp(argv[argc - 1], "searches") == 0;
    const int articles = small ? 1000 : 100000;
    if (!searchesOnly)
        pdfThroughput();
    // Called in each mode, because the search rows need the index; with a finished one in the
    // cache it only reads the marker back.
    const Built built = buildLarge(defaultCacheDir(), articles);
    searchRows(built, articles);
    if (!searchesOnly)
        typingRows(built);
    return 0;
}
