// The Query and Clear clicks against the engine's count and first row, and the
// first Query click of a session against reading the keyword list.
#include "BenchTable.h"
#include "SizeScenarios.h"

#include "browser/MainWindow.h"

#include <QDir>
#include <QTimer>

#include <functional>

namespace vantry::bench {
namespace {

// Takes what follows the first slash, so "Query Match 1/57" gives 57. A status without a slash
// gives -1, the value the callers' counts start from, and text after the slash that is no number
// gives 0.
int countAfterSlash(const QString& status)
{
    const qsizetype slash = status.indexOf(QLatin1Char('/'));
    return slash < 0 ? -1 : status.mid(slash + 1).toInt();
}

// The articles with a matching keyword row, each once: what the program's
// DISTINCT join gives, in the form the engine answers fastest.
std::string searchCondition()
{
    // IN tests each ARTICLE row once, so an article with three matching keywords still counts as
    // one; a plain join would list it three times. The LIKE in this text is also what makes
    // runQueries add the share of matching keyword rows to its note.
    return "ARTICLE.\"Article ID\" IN (SELECT \"Article ID\" FROM KEYWORD WHERE \"Keyword\" LIKE '%"
        + SearchText.toStdString() + "%')";
}

// The Qt floor of a query: the raw engine's count and first row, shown in the
// bare widgets and drawn, as the program's click ends with its window drawn.
Round floorOf(SizeRun& run, const RawStatements& sql, const char* statusWord)
{
    // The closure runs after this function has returned, so it holds its own copy of the
    // statements. Only the pointer statusWord is kept, which suits the string literals passed
    // here. It works on run.floorRaw, leaving the current article of run.raw as the baseline round
    // set it.
    return [&run, sql, statusWord] {
        const auto start = Clock::now();
        const int count = run.floorRaw.countAndFirst(sql.count, sql.forward);
        run.floor.showArticle(run.floorRaw, QStringLiteral("%1 1/%2").arg(QString::fromLatin1(statusWord)).arg(count));
        run.floor.repaint();
        return millisecondsSince(start);
    };
}

// What the timed click itself read: each round's set-up (the Clear or Query
// before it) reads pages too, which the table must not count as the click's.
class ClickBytes {
public:
    template <class Click>
    double measure(Click&& click)
    {
        // The counter is read just outside the click, and the click returns its own time, so
        // neither reading of the counter adds to the milliseconds.
        const long long before = bytesRead();
        const double ms = click();
        perRound_.push_back(bytesRead() - before);
        return ms;
    }
    void replaceIn(SideBySide& times)
    {
        // One entry is stored per measured round, in order, so the first belongs to the warm-up.
        // Call this once, after alternate has run all its rounds; a second call would drop a real
        // round.
        if (!perRound_.empty())
            perRound_.erase(perRound_.begin()); // the warm-up round's
        times.programBytes = perRound_;
    }

private:
    std::vector<long long> perRound_;
};

} // namespace

// Each case pairs the criteria typed into the dialog with the SQL that must select the same
// articles. The two sides are timed in turn, then compared by count and by first article, so a row
// whose sides did different work is marked in its note.
void runQueries(SizeRun& run)
{
    struct QueryCase {
        const char* scenario;
        std::function<void(QueryDialog*)> fill;
        RawStatements sql;
        bool withFloor;
    };
    const QueryCase cases[] = {
        {"query type Tip", [](QueryDialog* d) { chooseArticleType(d, QStringLiteral("Tip")); },
         rawStatements("FROM ARTICLE", TipCondition), true},
        {"query keyword search", [](QueryDialog* d) { typeKeywordSearch(d, SearchText); },
         rawStatements("FROM ARTICLE", searchCondition()), false},
    };
    for (const QueryCase& c : cases) {
        if (!wanted(c.scenario))
            continue;
        run.peak.start();
        int programCount = -1, baselineCount = -1;
        ClickBytes clickBytes;
        SideBySide times = alternate(
            run.rounds,
            [&] {
                // Clearing first makes each round query from the same starting point instead of
                // from the previous round's result. It stays outside clickBytes.measure, so its
                // page reads are not counted.
                run.session.clear();
                const double ms = clickBytes.measure([&] { return run.session.query(c.fill); });
                // The status is read after the timing has ended. Later rounds overwrite the count,
                // so the comparison below uses the last round's.
                programCount = countAfterSlash(run.session.status());
                return ms;
            },
            [&] {
                const auto start = Clock::now();
                baselineCount = run.raw.countAndFirst(c.sql.count, c.sql.forward);
                return millisecondsSince(start);
            },
            c.withFloor ? floorOf(run, c.sql, "Query Match") : Round());
        clickBytes.replaceIn(times);
        QString note = QStringLiteral("%1 rows").arg(baselineCount);
        if (programCount != baselineCount)
            note += QStringLiteral(" COUNTS DIFFER (program %1)").arg(programCount);
        // Both sides still stand on their last round's result here: nothing has cleared the
        // program, and run.raw has opened no other cursor. The counts made below leave the current
        // article alone too.
        if (run.session.shownArticleId() != QString::number(run.raw.currentArticleId()))
            note += QStringLiteral(" FIRST ROWS DIFFER");
        // Shows how selective the search is: 250 matching rows among 10000 print as 2.50%. The
        // factor 100.0 keeps the division out of integer arithmetic.
        if (c.sql.count.find("LIKE") != std::string::npos) {
            const int all = run.raw.count("SELECT count(*) FROM KEYWORD");
            const int matching = run.raw.count("SELECT count(*) FROM KEYWORD WHERE \"Keyword\" LIKE '%"
                                               + SearchText.toStdString() + "%'");
            note += QStringLiteral(", \"%1\" in %2% of keyword rows").arg(SearchText).arg(100.0 * matching / all, 0, 'f', 2);
        }
        emitRow(c.scenario, run.size.name, times, run.peak.stop(), note + checkBoxes(run.boxes));
    }

    if (wanted("Clear")) {
        // An empty condition leaves out the WHERE clause, so these statements cover the whole
        // article list that Clear returns to.
        const RawStatements whole = rawStatements("FROM ARTICLE", "");
        run.peak.start();
        int programCount = -1, baselineCount = -1;
        ClickBytes clickBytes;
        SideBySide times = alternate(
            run.rounds,
            [&] {
                // Clear needs a result to clear, so each round first narrows the list to the Tip
                // articles, untimed.
                run.session.query([](QueryDialog* d) { chooseArticleType(d, QStringLiteral("Tip")); });
                // Repaints and deferred deletes left by the query run now; otherwise the click's
                // time up to the repaint could include them.
                settleShownWindow(run.session.form());
                const double ms = clickBytes.measure([&] { return run.session.clickAndPaint("BtnClear"); });
                settle();
                programCount = countAfterSlash(run.session.status());
                return ms;
            },
            [&] {
                const auto start = Clock::now();
                baselineCount = run.raw.countAndFirst(whole.count, whole.forward);
                return millisecondsSince(start);
            },
            floorOf(run, whole, "Article"));
        clickBytes.replaceIn(times);
        QString note = QStringLiteral("%1 rows, from a Tip result").arg(baselineCount);
        if (programCount != baselineCount)
            note += QStringLiteral(" COUNTS DIFFER (program %1)").arg(programCount);
        emitRow("Clear", run.size.name, times, run.peak.stop(), note + checkBoxes(run.boxes));
    }
    // Leaves the session cleared for whatever runs next, also when the last scenario run was a
    // query.
    run.session.clear();
}

// Unlike runQueries, this starts a new program in every round, since a session has only one first
// Query click. The case with 1000 ms lets the event loop run before the click, so the two rows
// show what that idle time changes.
void runFirstQueryClicks(const QString& dir, const CollectionSize& size, int rounds, PeakTracker& peak,
                         RecordingBoxes& boxes)
{
    struct FirstClick {
        const char* scenario;
        int idleMs;
    };
    for (const FirstClick& c : {FirstClick{"first Query click at once", 0}, FirstClick{"first Query click after 1 s", 1000}}) {
        if (!wanted(c.scenario))
            continue;
        peak.start();
        int programKeywords = -1, baselineKeywords = -1;
        // These bytes are counted from the window shown to the dialog shown. They therefore
        // include reads made during the idle time, which the milliseconds leave out, so ClickBytes
        // is not used here.
        std::vector<long long> clickBytes;
        SideBySide times = alternate(
            std::min(rounds, 5),
            [&] {
                long long bytes = 0;
                const double ms = timeFirstQueryClick(dir, c.idleMs, programKeywords, bytes);
                clickBytes.push_back(bytes);
                return ms;
            },
            [&] {
                // The clock starts before the connection is opened, so opening and attaching the
                // files count as part of the baseline. The connection is closed only after the
                // time has been taken.
                const auto start = Clock::now();
                RawSession fresh(dir); // the engine's cache as cold as the fresh program's
                baselineKeywords = fresh.distinctKeywords();
                return millisecondsSince(start);
            });
        clickBytes.erase(clickBytes.begin()); // the warm-up round's
        times.programBytes = clickBytes;
        QString note = QStringLiteral("%1 distinct keywords").arg(baselineKeywords);
        // distinctKeywords folds case, so the counts agree only if the program's list also treats
        // "Tip" and "tip" as one keyword.
        if (programKeywords != baselineKeywords)
            note += QStringLiteral(" COUNTS DIFFER (program %1)").arg(programKeywords);
        emitRow(c.scenario, size.name, times, peak.stop(), note + checkBoxes(boxes));
    }
}

} // namespace vantry::bench
