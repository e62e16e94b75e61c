#pragma once
#include "Measure.h"

#include <QString>

#include <map>

namespace vantry {
class ResultListWindow;
}

namespace vantry::bench {

class PeakTracker;
class ProgramSession;
class RawSession;
struct CollectionSize;

// The result list over the session's current list (all articles), each side by
// side with the raw engine reading the same screen of rows.
struct ResultListTimes {
    SideBySide open;     // the window made, shown and its first screen painted
    SideBySide pageDown; // one Page Down from the top with its repaint
    SideBySide thumb;    // the scroll bar dragged to a tenth, two tenths, ... the end
    SideBySide sort;     // a click on the Title header up to the first screen painted
    std::map<int, SideBySide> sorts; // the same for each column's header
    SideBySide typeAhead; // a type-ahead key on the title, once the titles are read
    double typeAheadFirstKeyMs = 0; // the first key, which reads them
    long typeAheadPeakKb = 0;
    QString typeAheadNote;
    // Each step's own peak (KB): the sort's must not be charged to the open.
    long openPeakKb = 0, pageDownPeakKb = 0, thumbPeakKb = 0, sortPeakKb = 0;
    QString note;
    QString openNote, stepNote, thumbNote;
};
// A click on each column's header up to the first screen painted, against the raw
// engine's ordered statement of the ids (with `condition`, the list's).
std::map<int, SideBySide> timeSorts(ResultListWindow& window, RawSession& raw, const QString& condition, int rounds,
                                    PeakTracker& peak, long& peakKb);
ResultListTimes timeResultList(ProgramSession& session, RawSession& raw, int rounds, PeakTracker& peak);
// The scenarios above at one size, one table row each, in a child process of their
// own: only the program's window and a raw connection reading the same rows are open,
// so the peaks are the program's. Prints the child's PEAK line as well.
int runResultListChild(const QString& dir, const CollectionSize& size);

} // namespace vantry::bench
