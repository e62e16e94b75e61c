#include "BenchTable.h"
#include "BenchCollection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <map>

namespace vantry::bench {
namespace {

struct Row {
    QString scenario, size;
    double program = 0, baseline = 0;
    long peakKb = 0;
    QString note;
};

double targetFor(const QString& scenario)
{
    if (scenario == QLatin1String("start-up"))
        return 1.5;
    if (scenario.startsWith(QLatin1String("move")))
        return 3;
    if (scenario.startsWith(QLatin1String("query")))
        return 1.3;
    if (scenario == QLatin1String("keyword list"))
        return 1.5;
    if (scenario.startsWith(QLatin1String("copy")))
        return 1.1;
    return 2;
}

QString formatMs(double ms)
{
    if (ms < 1)
        return QString::number(ms * 1000, 'f', 1) + QStringLiteral(" us");
    return QString::number(ms, 'f', ms < 100 ? 2 : 1) + QStringLiteral(" ms");
}

} // namespace

int runParent(const QString& cacheDir, const QStringList& only)
{
    QStringList children;
    for (const CollectionSize& size : Sizes) {
        if (!only.isEmpty() && !only.contains(QString::fromLatin1(size.name)))
            continue;
        QElapsedTimer timer;
        timer.start();
        collectionDir(cacheDir, size);
        if (timer.elapsed() > 2000)
            std::fprintf(stderr, "made the %s collection in %.1f s\n", size.name, timer.elapsed() / 1000.0);
        children.append(QString::fromLatin1(size.name));
    }
    if (only.isEmpty() || only.contains(QStringLiteral("files"))) {
        sourceFiles(cacheDir);
        children.append(QStringLiteral("files"));
    }

    QList<Row> rows;
    std::map<QString, long> peaks;
    for (const QString& child : children) {
        std::fprintf(stderr, "running %s ...\n", qPrintable(child));
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), child, QStringLiteral("--cache"), cacheDir});
        process.waitForFinished(-1);
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            std::fprintf(stderr, "bench: the %s run failed (exit %d)\n", qPrintable(child), process.exitCode());
        for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
            const QStringList f = QString::fromUtf8(line).split(QLatin1Char('\t'));
            if (f.value(0) == QLatin1String("ROW") && f.size() >= 7)
                rows.append({f[1], f[2], f[3].toDouble(), f[4].toDouble(), f[5].toLong(), f[6]});
            else if (f.value(0) == QLatin1String("PEAK") && f.size() >= 3)
                peaks[f[1]] = f[2].toLong();
        }
    }

    std::printf("\n%-22s %-7s %12s %12s %8s %7s %5s %9s  %s\n", "scenario", "size", "Vantry", "baseline", "ratio",
                "target", "", "peak MB", "note");
    std::printf("%s\n", QString(110, QLatin1Char('-')).toLatin1().constData());
    std::map<QString, double> moveCost;
    for (const Row& r : rows) {
        const double ratio = r.baseline > 0 ? r.program / r.baseline : 0;
        const double target = targetFor(r.scenario);
        if (r.scenario.startsWith(QLatin1String("move")))
            moveCost[r.size] = r.program;
        std::printf("%-22s %-7s %12s %12s %8.2f %7s %5s %9.1f  %s\n", qPrintable(r.scenario), qPrintable(r.size),
                    qPrintable(formatMs(r.program)), qPrintable(formatMs(r.baseline)), ratio,
                    qPrintable(QStringLiteral("<=") + QString::number(target)), ratio <= target ? "ok" : "MISS",
                    r.peakKb / 1024.0, qPrintable(r.note));
    }
    std::printf("%s\n", QString(110, QLatin1Char('-')).toLatin1().constData());
    if (moveCost.count(QStringLiteral("small")) && moveCost.count(QStringLiteral("large"))) {
        const double growth = moveCost[QStringLiteral("large")] / moveCost[QStringLiteral("small")];
        std::printf("move cost large/small: %.2f (target <= 1.3) %s\n", growth, growth <= 1.3 ? "ok" : "MISS");
    }
    for (const auto& [child, kb] : peaks) {
        const bool large = child == QLatin1String("large");
        std::printf("peak memory of the %s run (whole child process): %.1f MB%s\n", qPrintable(child), kb / 1024.0,
                    large ? (kb < 200 * 1024 ? " (target < 200 MB) ok" : " (target < 200 MB) MISS") : "");
    }
    std::printf("cores (nproc): %d\n", QThread::idealThreadCount());
    std::printf("Medians. peak MB per row: VmHWM of that run's process during the scenario (peak reset before it).\n"
                "start-up: startProgram up to the main window shown and painted. move: the Next click's handler "
                "(move + refresh).\nquery: from OK pressed to the end of the Query command. keyword list: show() of "
                "a fresh query dialog.\ncopy: the Copy click (200 files, durable) vs cp + sync. viewer: View click "
                "until the viewer is shown and painted.\n");
    return 0;
}

} // namespace vantry::bench
