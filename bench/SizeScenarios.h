#pragma once
#include "BareWindow.h"
#include "BenchCollection.h"
#include "ProgramDriver.h"
#include "RawBaselines.h"

#include <memory>

namespace vantry::bench {

class PeakTracker {
public:
    PeakTracker() : overall_(peakResidentKb()) {}
    void start() { resetPeakResident(); }
    long stop()
    {
        const long kb = peakResidentKb();
        overall_ = std::max(overall_, kb);
        return kb;
    }
    long overall() const { return overall_; }

private:
    long overall_;
};

// What the scenarios of one collection size share: the program's window, the
// raw engine, and the Qt floor (its own raw connection and bare widgets).
struct SizeRun {
    const CollectionSize& size;
    QString dir;
    int rounds;
    RecordingBoxes& boxes;
    PeakTracker& peak;
    ProgramSession& session;
    RawSession& raw;
    RawSession& floorRaw;
    BareWindow& floor;
};

// The article list the moves run in: the whole list or a query's matches.
struct MoveScope {
    const char* label;        // "" or " in Tip"
    RawStatements statements; // what the raw sides run
    const char* statusWord;   // "Article" or "Query Match"
    void (*reopen)(ProgramSession&); // opens the same list afresh, as a user's Clear or query does
};

// Next from the first row, Last and First in turn, Prior after Last, in `scope`
// (the program already shows it); the author tab clicks in the whole list.
void runMoves(SizeRun& run, const MoveScope& scope);
void runAuthorTabs(SizeRun& run);
// The program's process started until its window is drawn, against the minimal Qt program's.
void runProcessStartUp(SizeRun& run, const QString& title);
// Query by type, keyword search and Clear.
void runQueries(SizeRun& run);
// The first Query click of a session, at once and after a second; run while no
// other window is open on the collection, since the program shares its connection.
void runFirstQueryClicks(const QString& dir, const CollectionSize& size, int rounds, PeakTracker& peak,
                         RecordingBoxes& boxes);

// Unexpected message boxes mean the measured work was not the intended one.
QString checkBoxes(RecordingBoxes& boxes, const QString& expected = {});

// Profiling runs name one scenario (by the start of its name); the table runs them all.
bool wanted(const char* scenario);

const char* const TipCondition = "ARTICLE.\"Article Type\" = 'Tip'";

} // namespace vantry::bench
