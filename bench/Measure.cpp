#include "Measure.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace vantry::bench {

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

long peakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

bool resetPeakResident()
{
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

SideBySide alternate(int rounds, const std::function<double()>& programRound,
                     const std::function<double()>& baselineRound)
{
    programRound();
    baselineRound();
    SideBySide result;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            result.program.push_back(programRound());
            result.baseline.push_back(baselineRound());
        } else {
            result.baseline.push_back(baselineRound());
            result.program.push_back(programRound());
        }
    }
    return result;
}

} // namespace vantry::bench
