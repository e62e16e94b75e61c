// The program's own code against the raw engine and cp, side by side in one run.
// Without arguments: makes (or reuses) the synthetic collections, runs one child
// process per collection size and one for the file scenarios, and prints the table.
#include "BareStartUp.h"
#include "BareWindow.h"
#include "BenchCollection.h"
#include "BenchTable.h"
#include "Measure.h"
#include "ProgramDriver.h"
#include "RawBaselines.h"
#include "ResultListBench.h"
#include "SizeScenarios.h"

#include "widgets/Resources.h"
#include "browser/MainWindow.h"
#include "data/EngineLimits.h"
#include "core/Limits.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>
#include <string>

using namespace vantry;
using namespace vantry::bench;

namespace vantry::bench {

// Reads the boxes recorded since the last call and then empties the record, so a row is marked
// only for boxes its own scenario raised. With `expected` left empty, any box with a text counts
// as a problem.
QString checkBoxes(RecordingBoxes& boxes, const QString& expected)
{
    QString problems;
    for (const BoxRequest& box : boxes.shown())
        if (box.text != expected) {
            std::fprintf(stderr, "bench: unexpected message box: %s\n", qPrintable(box.text));
            // Assigned, not appended: several unexpected boxes mark the row once, while each text
            // goes to stderr.
            problems = QStringLiteral(" UNEXPECTED BOX");
        }
    boxes.clear();
    return problems;
}

// Set in main from --scenario before any scenario runs; empty means that all of them run.
QString onlyScenario;
// The filter has to be a prefix of the name passed in, case included: "start" selects "start-up",
// but "start-up (in" does not, being longer than the name.
bool wanted(const char* scenario) { return onlyScenario.isEmpty() || QString::fromLatin1(scenario).startsWith(onlyScenario); }

} // namespace vantry::bench

namespace {

// Unused except as a check that nothing is optimised away.
std::uint64_t sink = 0;

// Start-up in this process: the program's up to its window painted, the raw
// engine's reads, the same job in plain Qt (hour-glass, splash drawn first, the
// window, the dialog with its author list) and, for the note, the bare window
// alone. Run before any other window is open on the collection: the program
// shares its connection.
void runStartUp(const QString& dir, const CollectionSize& size, int rounds, PeakTracker& peak, RecordingBoxes& boxes)
{
    // The filter is checked before the peak is reset, so a skipped scenario leaves no trace in the
    // tracker and prints no row.
    if (!wanted("start-up"))
        return;
    peak.start();
    initResources(); // the floor's splash shows the program's picture
    // One body for both plain Qt sides, so that they differ only in what is built before the
    // window is shown and painted.
    auto floorRound = [&](bool sameJob) {
        const auto start = Clock::now();
        auto started = sameJob ? bareStartUp(dir, QStringLiteral("Vantry")) : bareWindowOnly(dir, QStringLiteral("Vantry"));
        started->window->show();
        started->window->repaint();
        const double ms = millisecondsSince(start);
        // The window is torn down after the time is taken, and the pending events are run here, so
        // neither is charged to this side or left for the next one.
        started.reset();
        settle();
        return ms;
    };
    // The order matters: index 0 is the program, 1 the raw engine, 2 the floor, 3 the bare window.
    // timesOf and bytesOf below are indexed the same way, so a side added or moved here must be
    // added or moved there.
    const std::vector<Round> sides{[&] { return timeStartUp(dir); },
                                   [&] {
                                       const auto start = Clock::now();
                                       // The result goes into the printed sum, which keeps the
                                       // reads from being dropped as unused work.
                                       sink += rawStartUp(dir);
                                       return millisecondsSince(start);
                                   },
                                   [&] { return floorRound(true); }, [&] { return floorRound(false); }};
    SideBySide times;
    std::vector<double> bare;
    std::vector<long long> bareBytes;
    std::vector<double>* timesOf[] = {&times.program, &times.baseline, &times.floor, &bare};
    std::vector<long long>* bytesOf[] = {&times.programBytes, &times.baselineBytes, &times.floorBytes, &bareBytes};
    // Each side runs once uncounted, so that the first counted round does not pay alone for cold
    // caches and first-time initialisation.
    for (const Round& side : sides)
        side(); // warm-up
    for (int round = 0; round < rounds; ++round)
        for (size_t k = 0; k < sides.size(); ++k) {
            // Each round starts one side further on: round 0 runs 0, 1, 2, 3 and round 1 runs 1,
            // 2, 3, 0. No side always profits from what the one before it left in the caches.
            const size_t side = (k + size_t(round)) % sides.size();
            // The byte count is taken around the whole call, so unlike the time it also includes
            // what a side reads while closing its window.
            const long long before = bytesRead();
            timesOf[side]->push_back(sides[side]());
            bytesOf[side]->push_back(bytesRead() - before);
        }
    emitRow("start-up (in process)", size.name, times, peak.stop(),
            QStringLiteral("%1 rounds; floor: the same job (splash, hour-glass, dialog); bare minimal: %2 ms, ratio %3")
                    .arg(rounds)
                    .arg(median(bare), 0, 'f', 2)
                    .arg(median(times.program) / median(bare), 0, 'f', 2)
                + checkBoxes(boxes));
}

// Start-up and the first Query clicks come before the ProgramSession is made, because its window
// would already hold the connection they must open themselves. The later scenarios share that one
// session and so depend on the list the previous step left open.
int runSizeChild(const QString& dir, const CollectionSize& size)
{
    // Fewer rounds where each takes longer: 100,000 articles get 5, 10,000 get 7, smaller
    // collections 11. Each is odd, so there is a middle round for the median.
    const int rounds = size.articles >= 100000 ? 5 : size.articles >= 10000 ? 7 : 11;
    RecordingBoxes boxes;
    ScriptedDialogs dialogs;
    PeakTracker peak;
    RawSession raw(dir), floorRaw(dir);
    runStartUp(dir, size, rounds, peak, boxes);
    runFirstQueryClicks(dir, size, rounds, peak, boxes);
    ProgramSession session(dir);
    // Taken once the program's window is open but before the author lists and the floor window
    // exist, so that the difference below holds only what those add.
    const long withProgram = residentKb();
    raw.loadAuthors();
    floorRaw.loadAuthors();
    BareWindow floor(session.form()->windowTitle());
    floor.show();
    settle();
    const long benchShareKb = residentKb() - withProgram; // in every peak below
    SizeRun run{size, dir, rounds, boxes, peak, session, raw, floorRaw, floor};

#ifdef VANTRY_BENCH_PROCESS_START_UP
    runProcessStartUp(run, session.form()->windowTitle());
#endif
    // Clear on the whole list keeps it open: a query between makes Clear open it afresh.
    runMoves(run, {"", rawStatements("FROM ARTICLE", ""), "Article", [](ProgramSession& s) {
                       s.query([](QueryDialog* d) { chooseArticleType(d, QStringLiteral("Tip")); });
                       s.clear();
                   }});
    runAuthorTabs(run);
    // runMoves expects the program to show its scope already, so the Tip list is opened here
    // first; a run limited to some other scenario is spared the query.
    if (onlyScenario.isEmpty() || onlyScenario.startsWith(QLatin1String("move")))
        session.query([](QueryDialog* d) { chooseArticleType(d, QStringLiteral("Tip")); });
    // The status line proves that the query list is really open. If the query was skipped or gave
    // no such list, the Tip moves are left out and not measured on the whole list.
    if (session.status().startsWith(QLatin1String("Query Match")))
        runMoves(run, {" in Tip", rawStatements("FROM ARTICLE", TipCondition), "Query Match", [](ProgramSession& s) {
                           s.query([](QueryDialog* d) { chooseArticleType(d, QStringLiteral("Tip")); });
                       }});
    // Back to the whole list, whichever way the Tip step went, so that the query scenarios start
    // from the same state.
    session.clear();
    runQueries(run);

    // Read after the last scenario, so the peaks cover the whole child. The raw sessions run in
    // the same process, hence their share in the heap figure.
    const EnginePeaks engine = enginePeaks();
    std::fprintf(stderr, "engine peaks of the %s run: %lld steps in one statement (bound %lld), %.1f MB engine memory"
                         " with the raw baseline's (bound %lld MB)\n",
                 size.name, engine.statementSteps, limits::StatementSteps, engine.heapBytes / 1048576.0,
                 limits::EngineHardHeapBytes / 1048576);
    peak.stop(); // the last scenario's, or the whole child's when none ran
    // Tab-separated: the size's name, the overall peak in KB, the sum of the sinks, and the
    // bench's own share in KB. Printing the sinks is what makes the raw reads' results count as
    // used.
    std::printf("PEAK\t%s\t%ld\t%llu\t%ld\n", size.name, peak.overall(),
                static_cast<unsigned long long>(sink + raw.sink() + floorRaw.sink()), benchShareKb);
    return 0;
}

// Ends with a sync so that deletions and earlier writes still pending are on disk before a copy
// starts, and do not slow whichever side comes next.
void emptyDirectory(const QString& dir)
{
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    QProcess::execute(QStringLiteral("sync"), {});
}

// 5. Copying 200 files of 512 KB.
void runCopyRow(const SourceFiles& files, const QString& cacheDir, RecordingBoxes& boxes, ScriptedDialogs& dialogs,
                PeakTracker& peak)
{
    if (!wanted("copy"))
        return;
    const QString target = QDir(cacheDir).filePath(QStringLiteral("copy-target"));
    QStringList cpArguments{QStringLiteral("--preserve=timestamps")};
    for (const QFileInfo& info : QDir(files.copyDir).entryInfoList(QDir::Files, QDir::Name))
        cpArguments.append(info.absoluteFilePath());
    // The list holds the option and the files at this point, so 200 files make 201 entries. It has
    // to be counted before the target is appended.
    const qsizetype fileCount = cpArguments.size() - 1;
    cpArguments.append(target);
    peak.start();
    SideBySide copy = alternate(5,
                                [&] {
                                    emptyDirectory(target);
                                    return timeBrowserCopy(dialogs, files.copyDir, target);
                                },
                                [&] {
                                    emptyDirectory(target);
                                    // The clock starts after the target is emptied, so the
                                    // clean-up is not part of cp's time.
                                    const auto start = Clock::now();
                                    const int cp = QProcess::execute(QStringLiteral("cp"), cpArguments);
                                    // Inside the timed stretch: cp alone may return while the data
                                    // is still in the page cache, and the row is to include the
                                    // writing out.
                                    const int sync = QProcess::execute(QStringLiteral("sync"), {});
                                    if (cp != 0 || sync != 0)
                                        std::fprintf(stderr, "bench: cp or sync failed\n");
                                    return millisecondsSince(start);
                                });
    QString copyNote = QStringLiteral("%1 files").arg(fileCount);
    // The program reports its copy in a message box, so here one text is expected, such as "200
    // files copied"; a different count or an error message marks the row.
    copyNote += checkBoxes(boxes, QStringLiteral("%1 files copied").arg(fileCount));
    // Both sides empty the target first, so this sees only the files of whichever copy ran last.
    if (QDir(target).entryList(QDir::Files).size() != fileCount)
        copyNote += QStringLiteral(" COPY INCOMPLETE");
    emitRow("copy 200 x 512 KB", "-", copy, peak.stop(), copyNote);
    QDir(target).removeRecursively();
}

// 6. Opening a 5 MB source file in the viewer.
void runViewerRow(const SourceFiles& files, RecordingBoxes& boxes, PeakTracker& peak)
{
    if (!wanted("viewer"))
        return;
    peak.start();
    qsizetype shown = 0;
    std::uint64_t decoded = 0;
    // Made once outside the rounds and reused, so its construction is not in the floor's time.
    BareViewer bareViewer;
    qsizetype bareShown = 0;
    SideBySide view = alternate(7, [&] { return timeBrowserView(files.viewFile, shown); },
                                [&] {
                                    const auto start = Clock::now();
                                    decoded = rawLoadText(files.viewFile);
                                    return millisecondsSince(start);
                                },
                                [&] {
                                    const auto start = Clock::now();
                                    bareShown = bareViewer.showFile(files.viewFile);
                                    const double ms = millisecondsSince(start);
                                    // Hidden after the time is taken, so that each round shows the
                                    // viewer anew and the hiding costs the floor nothing.
                                    bareViewer.hide();
                                    settle();
                                    return ms;
                                });
    QString viewNote = QStringLiteral("%1 characters").arg(decoded);
    // The viewer's count is expected to be one above the decoded characters: 5,000,000 decoded
    // should show as 5,000,001. Any other difference means the two sides did not load the same
    // text.
    if (qsizetype(decoded) + 1 != shown)
        viewNote += QStringLiteral(" VIEWER SHOWS %1").arg(shown);
    if (bareShown != shown)
        viewNote += QStringLiteral(" FLOOR SHOWS %1").arg(bareShown);
    emitRow("viewer 5 MB file", "-", view, peak.stop(), viewNote + checkBoxes(boxes));
}

int runFilesChild(const QString& cacheDir)
{
    const SourceFiles files = sourceFiles(cacheDir);
    RecordingBoxes boxes;
    ScriptedDialogs dialogs;
    PeakTracker peak;
    runCopyRow(files, cacheDir, boxes, dialogs, peak);
    runViewerRow(files, boxes, peak);
    // There is no sink here, so that field is 0, and the bench-share field of the size children is
    // absent.
    std::printf("PEAK\tfiles\t%ld\t0\n", peak.overall());
    return 0;
}

// The offscreen platform warns on every dialog it cannot size from hints; nothing to act on.
void quietOffscreenNoise(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    // An installed handler replaces Qt's own output, so all other messages have to be printed
    // here; qFormatLogMessage keeps Qt's usual pattern.
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

// One executable for both roles: with --child it runs a single named set of scenarios in this
// process, otherwise it goes on to runParent. Returns 2 for an unknown run name and 1 after an
// exception.
int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    QString cacheDir = defaultCacheDir();
    const qsizetype cacheAt = args.indexOf(QStringLiteral("--cache"));
    // An option given last, without a value, is ignored and the default stays.
    if (cacheAt >= 0 && cacheAt + 1 < args.size())
        cacheDir = args[cacheAt + 1];
    const qsizetype scenarioAt = args.indexOf(QStringLiteral("--scenario"));
    if (scenarioAt >= 0 && scenarioAt + 1 < args.size())
        onlyScenario = args[scenarioAt + 1];
    const qsizetype childAt = args.indexOf(QStringLiteral("--child"));
    try {
        if (childAt >= 0 && childAt + 1 < args.size()) {
            // Installed before the QApplication is made, so that messages from its start-up are
            // filtered too.
            qInstallMessageHandler(quietOffscreenNoise);
            QApplication app(argc, argv);
            app.setApplicationName(QStringLiteral("Vantry"));
            const QString which = args[childAt + 1];
            if (which == QLatin1String("files"))
                return runFilesChild(cacheDir);
            for (const CollectionSize& size : Sizes) {
                if (which == QLatin1String(size.name))
                    return runSizeChild(collectionDir(cacheDir, size), size);
                if (which == QLatin1String(size.name) + QLatin1String(" list"))
                    return runResultListChild(collectionDir(cacheDir, size), size);
                // The same tables as another tool writes them: first and second run.
                for (const char* run : {"p1", "p2"}) {
                    // plain.name is only a pointer into this string, so the string must stay alive
                    // and unchanged for as long as a run uses `plain`.
                    static std::string label;
                    label = std::string(size.name) + "-" + run;
                    CollectionSize plain = size;
                    plain.name = label.c_str();
                    // The directory is looked up with the original size, so p1 and p2 read the
                    // same tables; only the name in the output differs.
                    if (which == QString::fromStdString(label))
                        return runSizeChild(plainCollectionDir(cacheDir, size), plain);
                    if (which == QString::fromStdString(label) + QLatin1String(" list"))
                        return runResultListChild(plainCollectionDir(cacheDir, size), plain);
                }
            }
            std::fprintf(stderr, "unknown run %s\n", qPrintable(which));
            return 2;
        }
        // The parent opens no window, so the core application is enough and no display platform is
        // loaded.
        QCoreApplication app(argc, argv);
        const qsizetype onlyAt = args.indexOf(QStringLiteral("--only"));
        // Names may be separated by commas, blanks or both: "a, b" gives two entries, and stray
        // separators give no empty ones.
        const QStringList only = onlyAt >= 0 && onlyAt + 1 < args.size() ? args[onlyAt + 1].split(QRegularExpression(QStringLiteral("[, ]+")), Qt::SkipEmptyParts) : QStringList();
        return runParent(cacheDir, only);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return 1;
    }
}
