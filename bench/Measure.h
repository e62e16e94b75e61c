#pragma once
#include <QString>

#include <chrono>
#include <functional>
#include <vector>

namespace vantry::bench {

using Clock = std::chrono::steady_clock;

inline double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values);

// Bytes the process has read through read() and its kin so far (rchar in
// /proc/<pid>/io; 0 = this process); -1 when not available.
long long bytesRead(long pid = 0);
// Resident memory of this process now in KB (VmRSS).
long residentKb();
// VmHWM of another process in KB; -1 when not available.
long peakResidentKbOf(long pid);

// Where synthetic collections and files are generated once and kept: outside
// the source tree, below the user's cache directory unless --cache names another.
QString defaultCacheDir();

// Peak resident memory of this process in KB since start or since the last reset.
long peakResidentKb();
// Starts a new peak from the current resident memory (Linux clear_refs); false when not possible.
bool resetPeakResident();

// The timed sides of one scenario: the program, its raw engine baseline and,
// where there is one, the Qt floor (the same data work plus the same widgets).
// Each round runs every side, the order rotating; bytes are rchar per round.
struct SideBySide {
    std::vector<double> program;
    std::vector<double> baseline;
    std::vector<double> floor;
    std::vector<long long> programBytes, baselineBytes, floorBytes;
};
double mean(const std::vector<long long>& values);

using Round = std::function<double()>;
// One warm-up round of each side first, not counted, unless warmUp is false.
SideBySide alternate(int rounds, const Round& programRound, const Round& baselineRound, const Round& floorRound = {},
                     bool warmUp = true);

} // namespace vantry::bench
