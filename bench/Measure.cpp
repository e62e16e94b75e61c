/*
 * Reads memory and byte counters from Linux's /proc and runs the rounds of a comparison,
 * collecting the milliseconds each round returns and the bytes read while it ran. The process
 * figures go through procField, which gives -1 for a file it cannot open or a field it does not
 * find. alternate brackets every counted round with bytesRead, so a round's bytes cover all it
 * does, even work its own clock leaves out.
 */
#include "Measure.h"

#include <QDir>
#include <QStandardPaths>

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
    // An even count averages the two middle values: 1, 2, 3, 4 gives 2.5. Sorting touches only the
    // by-value copy, so the caller keeps its round order.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

namespace {

long long procField(long pid, const char* file, const char* field)
{
    const std::string path = pid ? "/proc/" + std::to_string(pid) + "/" + file : std::string("/proc/self/") + file;
    std::ifstream in(path);
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, length, field) == 0)
            return std::stoll(line.substr(length));
    return -1;
}

} // namespace

long peakResidentKb() { return long(procField(0, "status", "VmHWM:")); }

long residentKb() { return long(procField(0, "status", "VmRSS:")); }

long peakResidentKbOf(long pid) { return long(procField(pid, "status", "VmHWM:")); }

long long bytesRead(long pid) { return procField(pid, "io", "rchar:"); }

QString defaultCacheDir()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return QDir(cache.isEmpty() ? QDir::tempPath() : cache).filePath(QStringLiteral("vantry-bench"));
}

bool resetPeakResident()
{
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool ok = std::fputs("5", f) >= 0;
    // The write may wait in the stdio buffer until fclose, so a refusal by the kernel can show up
    // only there; both results count.
    return std::fclose(f) == 0 && ok;
}

double mean(const std::vector<long long>& values)
{
    if (values.empty())
        return 0;
    long double sum = 0;
    for (long long v : values)
        sum += v;
    return double(sum / values.size());
}

SideBySide alternate(int rounds, const Round& programRound, const Round& baselineRound, const Round& floorRound,
                     bool warmUp)
{
    if (warmUp) {
        programRound();
        baselineRound();
        if (floorRound)
            floorRound();
    }
    SideBySide result;
    struct Side {
        const Round* round;
        std::vector<double>* times;
        std::vector<long long>* bytes;
    };
    std::vector<Side> sides{{&programRound, &result.program, &result.programBytes},
                            {&baselineRound, &result.baseline, &result.baselineBytes}};
    if (floorRound)
        sides.push_back({&floorRound, &result.floor, &result.floorBytes});
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < sides.size(); ++k) {
            // Three sides run as 0 1 2, then 1 2 0, then 2 0 1, so none keeps the benefit or cost
            // of a fixed place in the round.
            const Side& side = sides[(k + size_t(round)) % sides.size()];
            const long long before = bytesRead();
            side.times->push_back((*side.round)());
            side.bytes->push_back(bytesRead() - before);
        }
    }
    return result;
}

} // namespace vantry::bench
