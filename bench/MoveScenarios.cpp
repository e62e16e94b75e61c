// The navigator's moves and the author tabs: the program's click up to its
// window repainted, against the raw engine's same reads and the Qt floor.
#include "BenchTable.h"
#include "SizeScenarios.h"

#include <algorithm>
#include <cstdio>

namespace vantry::bench {
namespace {

// A raw side of the moves: the engine alone, or with the bare widgets showing each row.
class RawMover {
public:
    RawMover(RawSession& raw, BareWindow* window, const MoveScope& scope) : raw_(raw), window_(window), scope_(scope) {}

    double first() { return timed([&] { raw_.openCursor(scope_.statements.forward); }, 1); }
    double last() { return timed([&] { raw_.openCursor(scope_.statements.reversed); }, count_); }
    double next() { return timed([&] { raw_.next(); }, row_ + 1); }
    double prior() { return timed([&] { raw_.next(); }, row_ - 1); } // on the reversed cursor
    void setCount(int count) { count_ = count; }

private:
    // Clocks the move together with showing and repainting the row reached; with a null window
    // only the engine's work is counted. The row is reckoned from the move made, not read back
    // from the cursor.
    template <class F>
    double timed(F&& move, int row)
    {
        const auto start = Clock::now();
        move();
        // With a count of 0 the upper bound becomes 1, since std::clamp needs its low bound not
        // above its high one. Until setCount is called every row is therefore held at 1.
        row_ = std::clamp(row, 1, std::max(count_, 1));
        if (window_) {
            window_->showArticle(raw_, QStringLiteral("%1 %2/%3").arg(QString::fromLatin1(scope_.statusWord)).arg(row_).arg(count_));
            window_->repaint();
        }
        return millisecondsSince(start);
    }

    RawSession& raw_;
    BareWindow* window_;
    // Held by reference, so the scope must outlive the mover.
    const MoveScope& scope_;
    int count_ = 0;
    int row_ = 1;
};

// Compares the program's status text with the row the clicks should have reached, and its article
// with the raw session's. An empty result means they agree; the floor's session is not looked at.
QString positionCheck(SizeRun& run, const MoveScope& scope, int row, int count)
{
    QString note;
    const QString expected = QStringLiteral("%1 %2/%3").arg(QString::fromLatin1(scope.statusWord)).arg(row).arg(count);
    if (run.session.status() != expected)
        note += QStringLiteral(" WRONG POSITION %1 (not %2)").arg(run.session.status(), expected);
    if (run.session.shownArticleId() != QString::number(run.raw.currentArticleId()))
        note += QStringLiteral(" BASELINE ON ANOTHER ARTICLE");
    return note;
}

std::string rowName(const char* move, const MoveScope& scope) { return std::string("move ") + move + scope.label; }

// The median hides the one click in a block's worth that reads a new block.
QString worstClick(const SideBySide& times)
{
    // max_element on an empty list gives the end iterator, which must not be dereferenced, so no
    // rounds gives 0.
    const double worst = times.program.empty() ? 0 : *std::max_element(times.program.begin(), times.program.end());
    return QStringLiteral("; worst click %1 ms").arg(worst, 0, 'f', 2);
}

} // namespace

// Runs each wanted move on the program, the raw engine and the floor, which share their sessions
// across the scenarios. Next relies on the First made on all three sides just before it; the later
// scenarios bring the sides to their own starting row.
void runMoves(SizeRun& run, const MoveScope& scope)
{
    const int count = run.raw.countAndFirst(scope.statements.count, scope.statements.forward);
    run.floorRaw.countAndFirst(scope.statements.count, scope.statements.forward);
    RawMover raw(run.raw, nullptr, scope), floor(run.floorRaw, &run.floor, scope);
    raw.setCount(count);
    floor.setCount(count);
    auto program = [&](const char* button) {
        const double ms = run.session.clickAndPaint(button);
        settle(); // the window's own posted work runs between clicks, as it would for a user
        return ms;
    };
    program("First");
    raw.first();
    floor.first();

    const std::string next = rowName("Next", scope);
    if (wanted(next.c_str())) {
        run.peak.start();
        // 300 rows give 299 clicks and end on row 300, the moves + 1 checked below; 5000 rows give
        // 1000 clicks and row 1001. There is no warm-up, because it would carry each side one row
        // further.
        const int moves = std::min(1000, count - 1);
        const SideBySide times = alternate(moves, [&] { return program("Next"); }, [&] { return raw.next(); },
                                           [&] { return floor.next(); }, false);
        emitRow(next.c_str(), run.size.name, times, run.peak.stop(),
                QStringLiteral("%1 clicks from row 1").arg(moves) + worstClick(times) + positionCheck(run, scope, moves + 1, count)
                    + checkBoxes(run.boxes));
    }

    // Last after First and First after Last: each end reached from the other.
    struct EndMove {
        const char* button;
        const char* from;
        double (RawMover::*rawMove)();
        int row;
    };
    for (const EndMove& m : {EndMove{"Last", "First", &RawMover::last, count}, EndMove{"First", "Last", &RawMover::first, 1}}) {
        const std::string name = rowName(m.button, scope);
        if (!wanted(name.c_str()))
            continue;
        run.peak.start();
        // The click on the opposite end is outside the returned time, though its reads fall within
        // the round's bytes. The raw sides need no such step, as first and last open a cursor
        // anew. Each round ends on the same row, so the warm-up leaves the position check valid.
        const SideBySide times = alternate(
            run.rounds,
            [&] {
                program(m.from);
                return program(m.button);
            },
            [&] { return (raw.*m.rawMove)(); }, [&] { return (floor.*m.rawMove)(); });
        emitRow(name.c_str(), run.size.name, times, run.peak.stop(),
                QStringLiteral("%1 rounds, after %2").arg(run.rounds).arg(QString::fromLatin1(m.from))
                    + positionCheck(run, scope, m.row, count) + checkBoxes(run.boxes));
    }

    const std::string prior = rowName("Prior after Last", scope);
    if (wanted(prior.c_str())) {
        program("Last");
        // Opens the reversed cursor on which prior then steps forward, so last must come before
        // any prior.
        raw.last();
        floor.last();
        run.peak.start();
        const int moves = std::min(1000, count - 1);
        // Again without a warm-up, so the row reached is count - moves: 300 rows end on row 1,
        // 5000 on row 4000.
        const SideBySide times = alternate(moves, [&] { return program("Prior"); }, [&] { return raw.prior(); },
                                           [&] { return floor.prior(); }, false);
        emitRow(prior.c_str(), run.size.name, times, run.peak.stop(),
                QStringLiteral("%1 clicks from the last row").arg(moves) + worstClick(times)
                    + positionCheck(run, scope, count - moves, count) + checkBoxes(run.boxes));
    }

    // The rounds above find the end's block kept from the round before: here every Last is
    // the first of a freshly opened list, which reads the end's block.
    const std::string fresh = rowName("first Last", scope);
    if (wanted(fresh.c_str())) {
        run.peak.start();
        const SideBySide times = alternate(
            run.rounds,
            [&] {
                scope.reopen(run.session);
                return program("Last");
            },
            [&] { return raw.last(); }, [&] { return floor.last(); });
        emitRow(fresh.c_str(), run.size.name, times, run.peak.stop(),
                QStringLiteral("%1 rounds, each in a list opened afresh (read: with the opening)").arg(run.rounds) + worstClick(times)
                    + positionCheck(run, scope, count, count) + checkBoxes(run.boxes));
    }
}

// Walks to the first article that has a second author tab, then times switching between its first
// two tabs. Without such an article it reports on stderr and emits no row.
void runAuthorTabs(SizeRun& run)
{
    if (!wanted("author tab"))
        return;
    const MoveScope whole{"", rawStatements("FROM ARTICLE", ""), "Article", nullptr};
    const int count = run.raw.countAndFirst(whole.statements.count, whole.statements.forward);
    run.floorRaw.countAndFirst(whole.statements.count, whole.statements.forward);
    run.session.clickAndPaint("First");
    settle();
    int row = 1;
    // The three cursors step together so that all end on the same article and read the same
    // authors. The walk stops at the last row or at row 500, whichever comes first.
    while (!run.session.hasAuthorTab(1) && row < std::min(count, 500)) {
        run.session.click("Next");
        settle();
        run.raw.next();
        run.floorRaw.next();
        ++row;
    }
    if (!run.session.hasAuthorTab(1)) {
        std::fprintf(stderr, "bench: no article with two authors near the start\n");
        return;
    }
    run.floor.showArticle(run.floorRaw, QString());
    run.peak.start();
    // Each side flips its own tab between 0 and 1, so every round is a real change of tab. The
    // warm-up takes tab 1, so the counted rounds start with tab 0.
    int programTab = 0, rawTab = 0, floorTab = 0;
    // Summing the lengths puts the read to use, and a sum of 0 marks the row as having read no
    // author.
    std::uint64_t sink = 0;
    const int rounds = std::max(20, run.rounds * 4);
    const SideBySide times = alternate(
        rounds,
        [&] {
            programTab = 1 - programTab;
            const double ms = run.session.selectAuthorTabAndPaint(programTab);
            settle();
            return ms;
        },
        [&] {
            rawTab = 1 - rawTab;
            const auto start = Clock::now();
            const RawSession::Author& a = run.raw.author(run.raw.shown().authorIds[size_t(rawTab)]);
            sink += a.name.size() + a.bio.size();
            return millisecondsSince(start);
        },
        [&] {
            floorTab = 1 - floorTab;
            const auto start = Clock::now();
            run.floor.showAuthor(run.floorRaw, floorTab);
            run.floor.repaint();
            return millisecondsSince(start);
        });
    QString note = QStringLiteral("%1 clicks, tabs 2 and 1 in turn, row %2").arg(rounds).arg(row);
    note += positionCheck(run, whole, row, count) + (sink ? QString() : QStringLiteral(" NO AUTHOR READ"));
    emitRow("author tab", run.size.name, times, run.peak.stop(), note + checkBoxes(run.boxes));
}

} // namespace vantry::bench
