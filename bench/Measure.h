#pragma once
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

// Peak resident memory of this process in KB since start or since the last reset.
long peakResidentKb();
// Starts a new peak from the current resident memory (Linux clear_refs); false when not possible.
bool resetPeakResident();

// Two timed sides of one scenario. Each round runs both, the order alternating,
// after one warm-up round of each that is not counted.
struct SideBySide {
    std::vector<double> program;
    std::vector<double> baseline;
};
SideBySide alternate(int rounds, const std::function<double()>& programRound,
                     const std::function<double()>& baselineRound);

} // namespace vantry::bench
