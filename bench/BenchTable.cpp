/*
 * Runs the benchmarks in child processes and turns their results into one table judged against
 * targets. runParent() makes the collections, then runChild() starts this same executable for each
 * run and reads tab-separated ROW and PEAK lines from its standard output. emitRow() prints the
 * ROW format, so its fields and the parsing in runChild() must change together. Rows and peaks are
 * gathered first and printed after the last child has ended. For the plain tables the order of
 * first run, cache writing and second run matters, because they share one cache directory.
 */
#include "BenchTable.h"
#include "BenchCollection.h"

#include "Measure.h"
#include "data/AuthorDirectory.h"
#include "data/SideTableCache.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <map>

namespace vantry::bench {
namespace {

// One scenario at one size, as parsed from a ROW line. Times are in milliseconds; a baseline or
// floor of 0 means there is none, which prints as "-" and is left out of the verdict.
struct Row {
    QString scenario, size;
    double program = 0, baseline = 0, floor = 0;
    double programBytes = 0, baselineBytes = 0, floorBytes = 0;
    long peakKb = 0;
    QString note;
};

// The goals: a ratio to the raw engine, a ratio to the Qt floor, a time at the
// huge size, and how much a move may grow from the small size to the huge one.
struct Target {
    // 0 means no such goal: targetText() leaves it out and met() does not test it. raw, floor and
    // bytes are factors, hugeMs is in milliseconds.
    double raw = 0, floor = 0, hugeMs = 0, growth = 0, bytes = 0; // bytes: read against the floor's
};

bool isMove(const QString& scenario)
{
    return scenario.startsWith(QLatin1String("move")) || scenario.startsWith(QLatin1String("author tab"));
}

Target targetFor(const QString& scenario)
{
    // Must come before the prefix test below, which this scenario would also pass, losing its goal
    // for bytes read.
    if (scenario == QLatin1String("start-up process"))
        return {0, 1.3, 0, 0, 1.2};
    if (scenario.startsWith(QLatin1String("start-up")))
        return {0, 1.3, 0, 0};
    if (isMove(scenario))
        return {0, 1.2, 16, 1.3};
    if (scenario.startsWith(QLatin1String("query")) || scenario.startsWith(QLatin1String("Clear"))
        || scenario.startsWith(QLatin1String("first Query")))
        return {1.3, 0, 100, 0};
    if (scenario.startsWith(QLatin1String("sort by")))
        return {0, 0, 100, 0};
    if (scenario.startsWith(QLatin1String("copy")))
        return {1.1, 0, 0, 0};
    if (scenario.startsWith(QLatin1String("viewer")))
        return {0, 1.2, 0, 0};
    // Without a goal the target text is empty, and the table then shows no verdict unless the row
    // is faulty.
    return {};
}

// The start-up process, for one, gives "Qt<=1.3 read<=1.2". The growth goal has no part here;
// growth gets its own lines below the table.
QString targetText(const Target& t)
{
    QStringList parts;
    if (t.raw > 0)
        parts << QStringLiteral("raw<=%1").arg(t.raw);
    if (t.floor > 0)
        parts << QStringLiteral("Qt<=%1").arg(t.floor);
    if (t.hugeMs > 0)
        parts << QStringLiteral("huge<%1ms").arg(t.hugeMs);
    if (t.bytes > 0)
        parts << QStringLiteral("read<=%1").arg(t.bytes);
    return parts.join(QLatin1Char(' '));
}

QString formatMs(double ms)
{
    // 0 stands for not measured. Otherwise 0.25 gives "250.0 us", 42.5 gives "42.50 ms" and 250
    // gives "250.0 ms".
    if (ms <= 0)
        return QStringLiteral("-");
    if (ms < 1)
        return QString::number(ms * 1000, 'f', 1) + QStringLiteral(" us");
    return QString::number(ms, 'f', ms < 100 ? 2 : 1) + QStringLiteral(" ms");
}

QString formatBytes(double bytes)
{
    if (bytes < 1024)
        return QString::number(bytes, 'f', 0) + QStringLiteral(" B");
    if (bytes < 1024 * 1024)
        return QString::number(bytes / 1024, 'f', 1) + QStringLiteral(" KB");
    return QString::number(bytes / 1048576, 'f', 1) + QStringLiteral(" MB");
}

QString ratioText(double program, double baseline)
{
    // Also keeps a missing baseline from being divided by.
    return program > 0 && baseline > 0 ? QString::number(program / baseline, 'f', 2) : QStringLiteral("-");
}

// A note in capitals says the measured work was not the intended one.
bool faulty(const Row& r)
{
    // The marks are matched with regard to case anywhere in the note, so ordinary notes must not
    // hold these words in capitals.
    for (const char* mark : {"DIFFER", "UNEXPECTED", "WRONG", "FAILED", "BASELINE ON", "SHOWS", "INCOMPLETE", "NO AUTHOR"})
        if (r.note.contains(QLatin1String(mark)))
            return true;
    return false;
}

// A test is skipped when its goal or the figure to compare with is 0. Ratios may be reached
// exactly, while the huge limit must be undercut: with a floor of 10 ms and a factor of 1.3, 13 ms
// passes and 13.5 ms misses; at a limit of 100 ms, 100 ms misses.
bool met(const Row& r, const Target& t)
{
    if (t.raw > 0 && r.baseline > 0 && r.program > t.raw * r.baseline)
        return false;
    if (t.floor > 0 && r.floor > 0 && r.program > t.floor * r.floor)
        return false;
    if (t.bytes > 0 && r.floorBytes > 0 && r.programBytes > t.bytes * r.floorBytes)
        return false;
    return !(t.hugeMs > 0 && r.size == QLatin1String("huge") && r.program >= t.hugeMs);
}

// What a PEAK line reports. benchShareKb is the part that belongs to the raw and floor sides;
// runParent() takes it off to get the program's own memory.
struct Peak {
    long kb = 0, benchShareKb = 0;
    long programStepsKb = 0; // a result list run: its steps' highest peak, the raw side's sort left out
};

// The program's cache of side tables for the runs on a collection's plain tables.
QString programCacheDir(const QString& cacheDir, const QString& child)
{
    // Keeps only what stands before the first space and hyphen: "small-p1 list" and "small-p2"
    // both give "small". So the runs of one size share a cache, and the second run finds what was
    // written after the first.
    return QDir(cacheDir).filePath(QStringLiteral("program-cache-") + child.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('-'), 0, 0));
}

QList<Row> runChild(const QString& child, const QString& cacheDir, std::map<QString, Peak>& peaks)
{
    std::fprintf(stderr, "running %s ...\n", qPrintable(child));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets the children run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), programCacheDir(cacheDir, child));
    process.setProcessEnvironment(env);
    // Messages pass straight to the terminal, while standard output is kept for the rows parsed
    // below.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral("--child"), child, QStringLiteral("--cache"), cacheDir};
    // A profiling run's one scenario reaches the children too.
    const QStringList own = QCoreApplication::arguments();
    if (const qsizetype at = own.indexOf(QStringLiteral("--scenario")); at >= 0 && at + 1 < own.size())
        arguments << own[at] << own[at + 1];
    process.start(QCoreApplication::applicationFilePath(), arguments);
    // No time limit, as a run may take longer than the default 30 seconds.
    process.waitForFinished(-1);
    // A failed run is only reported; the rows it printed before failing are still used.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        std::fprintf(stderr, "bench: the %s run failed (exit %d)\n", qPrintable(child), process.exitCode());
    QList<Row> rows;
    // Lines with another first field, or with too few, are passed over, so a child may print other
    // text. The note comes last, and a tab inside it would cut it short.
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QStringList f = QString::fromUtf8(line).split(QLatin1Char('\t'));
        if (f.value(0) == QLatin1String("ROW") && f.size() >= 11)
            rows.append({f[1], f[2], f[3].toDouble(), f[4].toDouble(), f[5].toDouble(), f[6].toDouble(),
                         f[7].toDouble(), f[8].toDouble(), f[9].toLong(), f[10]});
        else if (f.value(0) == QLatin1String("PEAK") && f.size() >= 3)
            peaks[f[1]] = {f[2].toLong(), f.value(4).toLong(), f.value(5).toLong()};
    }
    return rows;
}

// The program's cache of the plain tables written whole, as its window's thread would; timed.
QString writeCacheOf(const QString& dir, const QString& programCache, const QString& size)
{
    // Whatever the first run's window wrote is written again here, to be timed.
    const bool firstRunWrote = QDir(QDir(programCache).filePath(QStringLiteral("vantry"))).entryList({QStringLiteral("*.DB")}, QDir::Files).size() > 0;
    // Has to follow the look at the directory above, which would otherwise find nothing.
    QDir(programCache).removeRecursively();
    // Sets this process's own environment, so that the cache is written where runChild() points
    // the children.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(programCache));
    AuthorList authors;
    loadAuthorDirectory(authors, dir);
    // Comes after the authors are read, so that a peak during their loading does not count towards
    // the writing.
    resetPeakResident();
    QElapsedTimer timer;
    timer.start();
    const CacheOutcome outcome = writeSideTableCache(dir, authors);
    const double seconds = timer.elapsed() / 1000.0;
    const QFileInfo file(sideTableCacheFile(collectionIdentity(dir)));
    return QStringLiteral("the program's cache of the %1 plain tables: %2 in %3 s, %4 KB (%5); peak of the writing"
                          " process %6 MB; the first run's window %7 it")
        .arg(size)
        .arg(outcome == CacheOutcome::Written ? QStringLiteral("written") : QStringLiteral("NOT WRITTEN"))
        .arg(seconds, 0, 'f', 1)
        .arg(file.size() / 1024.0, 0, 'f', 1)
        .arg(QDir::toNativeSeparators(file.fileName()))
        .arg(peakResidentKb() / 1024.0, 0, 'f', 1)
        .arg(firstRunWrote ? QStringLiteral("had written") : QStringLiteral("had not yet written"));
}

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    // The first three fields are the averages over 1, 5 and 15 minutes; the rest of the line is
    // dropped.
    const QList<QByteArray> fields = file.readAll().split(' ');
    return fields.mid(0, 3).join(' ');
}

} // namespace

void emitRow(const char* scenario, const char* size, const SideBySide& times, long peakKb, const QString& note)
{
    // Times go out as medians, so one slow round hardly shows, and bytes as means. With the tag
    // these are the 11 fields runChild() asks for.
    std::printf("ROW\t%s\t%s\t%.6f\t%.6f\t%.6f\t%.0f\t%.0f\t%.0f\t%ld\t%s\n", scenario, size, median(times.program),
                median(times.baseline), median(times.floor), mean(times.programBytes), mean(times.baselineBytes),
                mean(times.floorBytes), peakKb, qPrintable(note));
    // Standard output is a pipe here and thus buffered; flushing each row saves it if the child
    // crashes later.
    std::fflush(stdout);
}

int runParent(const QString& cacheDir, const QStringList& only)
{
    const QByteArray loadAtStart = loadAverage();
    const bool all = only.contains(QStringLiteral("all"));
    QStringList made;
    QList<Row> rows;
    std::map<QString, Peak> peaks;
    const bool plain = !only.contains(QStringLiteral("noplain"));
    for (const CollectionSize& size : Sizes) {
        // With nothing in `only`, the sizes up to 100000 articles run. Any word turns that default
        // off, so "noplain" has to come with a size name or "all".
        const bool asked = all || only.contains(QString::fromLatin1(size.name)) || (only.isEmpty() && isDefaultSize(size));
        if (!asked)
            continue;
        const QString name = QString::fromLatin1(size.name);
        double seconds = 0;
        collectionDir(cacheDir, size, &seconds);
        if (seconds > 0) {
            made << QStringLiteral("made the %1 collection in %2 s").arg(name).arg(seconds, 0, 'f', 1);
            std::fprintf(stderr, "%s\n", qPrintable(made.last()));
        }
        // The list run is a process of its own, so its peak memory is measured apart from the
        // other scenarios.
        for (const QString& child : {name, name + QStringLiteral(" list")})
            rows += runChild(child, cacheDir, peaks);
        if (!plain)
            continue;
        // The same tables without the tool's side tables: a first run with an empty cache (the
        // program writes it meanwhile), the cache written whole, then a second run.
        const QString plainDir = plainCollectionDir(cacheDir, size, &seconds);
        if (seconds > 0)
            made << QStringLiteral("made the %1 plain tables in %2 s").arg(name).arg(seconds, 0, 'f', 1);
        const QString programCache = programCacheDir(cacheDir, name);
        // Leftovers from an earlier benchmark would make the first run start with a filled cache.
        QDir(programCache).removeRecursively();
        for (const QString& child : {name + QStringLiteral("-p1"), name + QStringLiteral("-p1 list")})
            rows += runChild(child, cacheDir, peaks);
        made << writeCacheOf(plainDir, programCache, name);
        std::fprintf(stderr, "%s\n", qPrintable(made.last()));
        for (const QString& child : {name + QStringLiteral("-p2"), name + QStringLiteral("-p2 list")})
            rows += runChild(child, cacheDir, peaks);
    }
    if (all || only.isEmpty() || only.contains(QStringLiteral("files"))) {
        // Made before the child starts, so that generating them is not part of its run.
        sourceFiles(cacheDir);
        rows += runChild(QStringLiteral("files"), cacheDir, peaks);
    }

    const QString rule(150, QLatin1Char('-'));
    std::printf("\n%-30s %-6s %11s %11s %6s %11s %6s %-20s %-5s %10s %10s %8s  %s\n", "scenario", "size", "Vantry", "raw",
                "x raw", "Qt floor", "x Qt", "target", "", "read", "read base", "peak MB", "note");
    std::printf("%s\n", qPrintable(rule));
    std::map<QString, std::map<QString, double>> bySize; // scenario -> size -> median
    for (const Row& r : rows) {
        const Target t = targetFor(r.scenario);
        // A later row with the same scenario and size replaces the earlier one.
        bySize[r.scenario][r.size] = r.program;
        // The bytes are set against the Qt floor where there is one, else against the raw side.
        const double baseBytes = r.floor > 0 ? r.floorBytes : r.baselineBytes;
        std::printf("%-30s %-6s %11s %11s %6s %11s %6s %-20s %-5s %10s %10s %8.1f  %s\n", qPrintable(r.scenario),
                    qPrintable(r.size), qPrintable(formatMs(r.program)), qPrintable(formatMs(r.baseline)),
                    qPrintable(ratioText(r.program, r.baseline)), qPrintable(formatMs(r.floor)),
                    qPrintable(ratioText(r.program, r.floor)), qPrintable(targetText(t)), faulty(r)                   ? "FAULT"
                    : targetText(t).isEmpty() ? "" // a scenario judged by its own note
                    : met(r, t)               ? "ok"
                                              : "MISS",
                    qPrintable(formatBytes(r.programBytes)), qPrintable(formatBytes(baseBytes)), r.peakKb / 1024.0,
                    qPrintable(r.note));
    }
    std::printf("%s\n", qPrintable(rule));
    for (const auto& [scenario, sizes] : bySize) {
        if (!isMove(scenario) || !sizes.count(QStringLiteral("small")))
            continue;
        // Compares the largest size that was run with the small one: huge if present, else large,
        // and then stops. A move of 10 ms at small and 12.5 ms at huge gives 1.25, which is ok.
        for (const char* top : {"huge", "large"}) {
            const auto it = sizes.find(QString::fromLatin1(top));
            if (it == sizes.end())
                continue;
            const double growth = it->second / sizes.at(QStringLiteral("small"));
            std::printf("%s: %s/small %.2f (target <= 1.3 at huge) %s\n", qPrintable(scenario), top, growth,
                        growth <= 1.3 ? "ok" : "MISS");
            break;
        }
    }
    for (const auto& [child, peak] : peaks) {
        const bool list = child.endsWith(QLatin1String(" list"));
        const bool huge = child.startsWith(QLatin1String("huge"));
        // A list run starts from the peak of the program's steps, since its whole-process peak
        // includes the raw side's sort. With a peak of 260 MB and a share of 80 MB, 180 MB remain,
        // which is under the limit.
        const long kb = (list ? peak.programStepsKb : peak.kb) - peak.benchShareKb;
        // Runs on the plain tables, such as "huge-p1", start with "huge" too and are judged by the
        // same limit.
        const char* verdict = !huge ? "" : kb < 200 * 1024 ? " (target < 200 MB) ok" : " (target < 200 MB) MISS";
        if (list)
            std::printf("peak memory of the %s run (the program's window and one raw connection alone): %.1f MB the"
                        " whole child process with the raw side's own sort; the program's steps at most %.1f MB, of"
                        " which %.1f MB the raw connection's: the program's about %.1f MB%s\n",
                        qPrintable(child), peak.kb / 1024.0, peak.programStepsKb / 1024.0,
                        peak.benchShareKb / 1024.0, kb / 1024.0, verdict);
        else
            std::printf("peak memory of the %s run: %.1f MB the whole child process, of which %.1f MB the raw and floor"
                        " sides' (authors read twice, bare window): the program's about %.1f MB%s\n",
                        qPrintable(child), peak.kb / 1024.0, peak.benchShareKb / 1024.0, kb / 1024.0, verdict);
    }
    for (const QString& line : made)
        std::printf("%s\n", qPrintable(line));
    // The load is read again here, so that work by others during the runs can be seen beside the
    // figure from the start.
    std::printf("cores (nproc): %d; load average at the start %s, at the end %s (a machine shared with others)\n",
                QThread::idealThreadCount(), loadAtStart.constData(), loadAverage().constData());
    std::printf(
        "FAULT: the program's result or state was not the expected one (see the note); its time means nothing.\n"
        "Medians; read = rchar per round (mean) of the program's side and of the floor's (else the raw side's).\n"
        "peak MB: VmHWM during the scenario (peak reset before it; per process for start-up process;\n"
        "  the result list rows in a child of their own, the sort's without the raw side's sort).\n"
        "raw: the engine's C API doing the same data work (queries: the engine's count and the first row with its details).\n"
        "Qt floor: that data work plus plain Qt widgets of the same kinds showing it (start-up process: a minimal Qt program).\n"
        "start-up floors: the same job as the program's start-up (hour-glass, splash drawn first, the dialog with its\n"
        "  author list); the bare window alone is in the note.\n"
        "move, author tab, Clear, query: the click up to the window repainted; query from OK pressed.\n"
        "first Query click: a fresh window, then the click until the dialog is shown with its keyword list.\n"
        "copy: the Copy click (200 files, durable) vs cp + sync. viewer: View click until the viewer is shown and painted.\n");
    // Misses, faults and failed children show only in the text, not in the exit code.
    return 0;
}

} // namespace vantry::bench
