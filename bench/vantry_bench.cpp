// The program's own code against the raw engine and cp, side by side in one run.
// Without arguments: makes (or reuses) the synthetic collections, runs one child
// process per collection size and one for the file scenarios, and prints the table.
#include "BenchCollection.h"
#include "BenchTable.h"
#include "Measure.h"
#include "ProgramDriver.h"
#include "RawBaselines.h"

#include "browser/MainWindow.h"
#include "data/EngineLimits.h"
#include "data/Limits.h"
#include "data/Query.h"

#include <QApplication>
#include <QDir>
#include <QProcess>

#include <sqlite3.h>

#include <cstdio>
#include <string>

using namespace vantry;
using namespace vantry::bench;

namespace {

const char* const TipSql = "SELECT * FROM ARTICLE WHERE \"Article Type\" = 'Tip' ORDER BY \"Issue #\", \"Page Number\"";
const char* const SearchSqlHead = "SELECT ARTICLE.* FROM ARTICLE, KEYWORD WHERE ARTICLE.\"Article ID\" = KEYWORD.\"Article ID\" "
                                  "AND KEYWORD.\"Keyword\" LIKE '%";
const char* const SearchSqlTail = "%' ORDER BY ARTICLE.\"Issue #\", ARTICLE.\"Page Number\"";

std::string searchSql() { return SearchSqlHead + SearchText.toStdString() + SearchSqlTail; }

// One result line of a child: scenario, size, medians, peak, note.
void emitRow(const char* scenario, const char* size, const SideBySide& times, long peakKb, const QString& note)
{
    std::printf("ROW\t%s\t%s\t%.6f\t%.6f\t%ld\t%s\n", scenario, size, median(times.program), median(times.baseline),
                peakKb, qPrintable(note));
    std::fflush(stdout);
}

int countAfterSlash(const QString& status)
{
    const qsizetype slash = status.indexOf(QLatin1Char('/'));
    return slash < 0 ? -1 : status.mid(slash + 1).toInt();
}

// Unexpected message boxes mean the measured work was not the intended one.
QString checkBoxes(RecordingBoxes& boxes, const QString& expected = {})
{
    QString problems;
    for (const BoxRequest& box : boxes.shown())
        if (box.text != expected) {
            std::fprintf(stderr, "bench: unexpected message box: %s\n", qPrintable(box.text));
            problems = QStringLiteral(" UNEXPECTED BOX");
        }
    boxes.clear();
    return problems;
}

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

// Profiling runs name one scenario (by the start of its name); the table runs them all.
QString onlyScenario;
bool wanted(const char* scenario) { return onlyScenario.isEmpty() || QString::fromLatin1(scenario).startsWith(onlyScenario); }

int runSizeChild(const QString& cacheDir, const CollectionSize& size)
{
    const QString dir = collectionDir(cacheDir, size);
    const char* name = size.name;
    const int rounds = size.articles >= 100000 ? 5 : size.articles >= 10000 ? 7 : 11;
    RecordingBoxes boxes;
    ScriptedDialogs dialogs;
    PeakTracker peak;

    // 1. Start-up to the first article shown.
    std::uint64_t sink = 0;
    if (wanted("start-up")) {
    peak.start();
    SideBySide startUp = alternate(rounds, [&] { return timeStartUp(dir); },
                                   [&] {
                                       const auto start = Clock::now();
                                       sink += rawStartUp(dir);
                                       return millisecondsSince(start);
                                   });
    emitRow("start-up", name, startUp, peak.stop(), QStringLiteral("%1 rounds").arg(rounds) + checkBoxes(boxes));
    }

    ProgramSession session(dir);
    RawSession raw(dir);
    raw.loadAuthors();
    raw.openAllArticles();

    // 2. One navigator move with its refresh.
    if (wanted("move")) {
    peak.start();
    for (int i = 0; i < 10; ++i) {
        session.click("Next");
        settle();
        raw.next();
    }
    session.click("First");
    settle();
    raw.openAllArticles();
    const int moves = std::min(1000, size.articles - 1);
    SideBySide move;
    for (int i = 0; i < moves; ++i) {
        auto rawMove = [&] {
            const auto start = Clock::now();
            raw.next();
            move.baseline.push_back(millisecondsSince(start));
        };
        if (i % 2)
            rawMove();
        move.program.push_back(session.click("Next"));
        if (i % 2 == 0)
            rawMove();
        settle(); // the window repaints between clicks, as it would for a user
    }
    QString moveNote = QStringLiteral("%1 clicks").arg(moves);
    if (session.status() != QStringLiteral("Article %1/%2").arg(moves + 1).arg(size.articles))
        moveNote += QStringLiteral(" WRONG POSITION ") + session.status();
    if (raw.currentArticleId() != session.form()->articleQuery()->fieldInt(QStringLiteral("Article ID")))
        moveNote += QStringLiteral(" BASELINE ON ANOTHER ARTICLE");
    emitRow("move (Next)", name, move, peak.stop(), moveNote + checkBoxes(boxes));
    }

    // 3. Queries, from OK to the refresh done.
    struct QueryCase {
        const char* scenario;
        std::function<void(QueryDialog*)> fill;
        std::string sql;
    };
    const QueryCase cases[] = {
        {"query type Tip", [](QueryDialog* d) { chooseArticleType(d, QStringLiteral("Tip")); }, TipSql},
        {"query keyword search", [](QueryDialog* d) { typeKeywordSearch(d, SearchText); }, searchSql()},
    };
    for (const QueryCase& c : cases) {
        if (!wanted(c.scenario))
            continue;
        peak.start();
        int programCount = -1, baselineCount = -1;
        SideBySide times = alternate(rounds,
                                     [&] {
                                         session.clear();
                                         const double ms = session.query(c.fill);
                                         programCount = countAfterSlash(session.status());
                                         return ms;
                                     },
                                     [&] {
                                         const auto start = Clock::now();
                                         baselineCount = raw.runToLastRow(c.sql);
                                         return millisecondsSince(start);
                                     });
        QString note = QStringLiteral("%1 rows").arg(baselineCount);
        if (programCount != baselineCount)
            note += QStringLiteral(" COUNTS DIFFER (program %1)").arg(programCount);
        if (c.sql == searchSql()) {
            const int all = raw.runToLastRow("SELECT \"Keyword\" FROM KEYWORD");
            note += QStringLiteral(", \"%1\" in %2% of keyword rows").arg(SearchText).arg(100.0 * baselineCount / all, 0, 'f', 2);
        }
        emitRow(c.scenario, name, times, peak.stop(), note + checkBoxes(boxes));
    }
    session.clear();

    // 4. The first showing of the query dialog, keyword list filled.
    if (wanted("keyword list")) {
    peak.start();
    int programKeywords = -1, baselineKeywords = -1;
    SideBySide keywordList = alternate(rounds, [&] { return timeFirstQueryDialogShowing(session, programKeywords); },
                                       [&] {
                                           const auto start = Clock::now();
                                           baselineKeywords = raw.distinctKeywords();
                                           return millisecondsSince(start);
                                       });
    QString keywordNote = QStringLiteral("%1 distinct").arg(baselineKeywords);
    if (programKeywords != baselineKeywords)
        keywordNote += QStringLiteral(" COUNTS DIFFER (program %1)").arg(programKeywords);
    emitRow("keyword list", name, keywordList, peak.stop(), keywordNote + checkBoxes(boxes));
    }

    const EnginePeaks engine = enginePeaks();
    std::fprintf(stderr, "engine peaks of the %s run: %lld steps in one statement (bound %lld), %.1f MB engine memory"
                         " with the raw baseline's (bound %lld MB)\n",
                 name, engine.statementSteps, limits::StatementSteps, engine.heapBytes / 1048576.0,
                 limits::EngineHardHeapBytes / 1048576);
    std::printf("PEAK\t%s\t%ld\t%llu\n", name, peak.overall(), static_cast<unsigned long long>(sink + raw.sink()));
    return 0;
}

void emptyDirectory(const QString& dir)
{
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    QProcess::execute(QStringLiteral("sync"), {});
}

int runFilesChild(const QString& cacheDir)
{
    const SourceFiles files = sourceFiles(cacheDir);
    const QString target = QDir(cacheDir).filePath(QStringLiteral("copy-target"));
    RecordingBoxes boxes;
    ScriptedDialogs dialogs;
    PeakTracker peak;

    // 5. Copying 200 files of 512 KB.
    QStringList cpArguments{QStringLiteral("--preserve=timestamps")};
    for (const QFileInfo& info : QDir(files.copyDir).entryInfoList(QDir::Files, QDir::Name))
        cpArguments.append(info.absoluteFilePath());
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
                                    const auto start = Clock::now();
                                    const int cp = QProcess::execute(QStringLiteral("cp"), cpArguments);
                                    const int sync = QProcess::execute(QStringLiteral("sync"), {});
                                    if (cp != 0 || sync != 0)
                                        std::fprintf(stderr, "bench: cp or sync failed\n");
                                    return millisecondsSince(start);
                                });
    QString copyNote = QStringLiteral("%1 files").arg(fileCount);
    copyNote += checkBoxes(boxes, QStringLiteral("%1 files copied").arg(fileCount));
    if (QDir(target).entryList(QDir::Files).size() != fileCount)
        copyNote += QStringLiteral(" COPY INCOMPLETE");
    emitRow("copy 200 x 512 KB", "-", copy, peak.stop(), copyNote);
    QDir(target).removeRecursively();

    // 6. Opening a 5 MB source file in the viewer.
    peak.start();
    qsizetype shown = 0;
    std::uint64_t decoded = 0;
    SideBySide view = alternate(7, [&] { return timeBrowserView(files.viewFile, shown); },
                                [&] {
                                    const auto start = Clock::now();
                                    decoded = rawLoadText(files.viewFile);
                                    return millisecondsSince(start);
                                });
    QString viewNote = QStringLiteral("%1 characters").arg(decoded);
    if (qsizetype(decoded) + 1 != shown)
        viewNote += QStringLiteral(" VIEWER SHOWS %1").arg(shown);
    emitRow("viewer 5 MB file", "-", view, peak.stop(), viewNote + checkBoxes(boxes));
    std::printf("PEAK\tfiles\t%ld\t0\n", peak.overall());
    return 0;
}

// The offscreen platform warns on every dialog it cannot size from hints; nothing to act on.
void quietOffscreenNoise(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    QString cacheDir = QString::fromLocal8Bit(VANTRY_BENCH_CACHE);
    const qsizetype cacheAt = args.indexOf(QStringLiteral("--cache"));
    if (cacheAt >= 0 && cacheAt + 1 < args.size())
        cacheDir = args[cacheAt + 1];
    const qsizetype scenarioAt = args.indexOf(QStringLiteral("--scenario"));
    if (scenarioAt >= 0 && scenarioAt + 1 < args.size())
        onlyScenario = args[scenarioAt + 1];
    const qsizetype childAt = args.indexOf(QStringLiteral("--child"));
    try {
        if (childAt >= 0 && childAt + 1 < args.size()) {
            qInstallMessageHandler(quietOffscreenNoise);
            QApplication app(argc, argv);
            app.setApplicationName(QStringLiteral("Vantry"));
            const QString which = args[childAt + 1];
            if (which == QLatin1String("files"))
                return runFilesChild(cacheDir);
            for (const CollectionSize& size : Sizes)
                if (which == QLatin1String(size.name))
                    return runSizeChild(cacheDir, size);
            std::fprintf(stderr, "unknown run %s\n", qPrintable(which));
            return 2;
        }
        QCoreApplication app(argc, argv);
        const qsizetype onlyAt = args.indexOf(QStringLiteral("--only"));
        const QStringList only = onlyAt >= 0 && onlyAt + 1 < args.size() ? args[onlyAt + 1].split(QLatin1Char(',')) : QStringList();
        return runParent(cacheDir, only);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return 1;
    }
}
