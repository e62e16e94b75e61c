// Start-up as a person meets it: from starting the program's process until its
// main window is mapped and drawn on a virtual X screen, paired round by round
// with the minimal Qt program doing the same first screen.
#include "BenchTable.h"
#include "SizeScenarios.h"
#include "WindowWatch.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace vantry::bench {
namespace {

// The program finds its tables beside itself: a copy of this build's program
// in the collection's directory (one per build, so that builds sharing the
// cache do not replace each other's).
QString programBeside(const QString& dir, const QString& program)
{
    const QString tag = QString::fromLatin1(
        QCryptographicHash::hash(QFileInfo(program).absoluteFilePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    const QString copy = QDir(dir).filePath(QStringLiteral("vantry-") + tag);
    const QFileInfo source(program), kept(copy);
    if (kept.exists() && kept.size() == source.size() && kept.lastModified() >= source.lastModified())
        return copy;
    const QString part = copy + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(program, part) || !QFile::setPermissions(part, QFile::permissions(program))) {
        std::fprintf(stderr, "bench: cannot copy %s beside the collection\n", qPrintable(program));
        return {};
    }
    QFile::remove(copy);
    return QFile::rename(part, copy) ? copy : QString();
}

} // namespace

void runProcessStartUp(SizeRun& run, const QString& title)
{
    if (!wanted("start-up process"))
        return;
    const QString binDir = QCoreApplication::applicationDirPath();
    const QString program = programBeside(run.dir, QDir(binDir).filePath(QStringLiteral("../vantry")));
    const QString minimal = QDir(binDir).filePath(QStringLiteral("vantry-bench-window"));
    static VirtualScreen screen;
    if (!screen.ok() || program.isEmpty() || !QFileInfo(minimal).isExecutable()) {
        std::fprintf(stderr, "bench: no start-up process scenario (no Xvfb, or the programs are missing)\n");
        return;
    }
    SideBySide times;
    long peakKb = 0, minimalPeakKb = 0;
    std::vector<double> mapped, minimalMapped;
    QString problems;
    auto one = [&](bool ofProgram, bool counted) {
        const ProcessStartUp r = ofProgram ? timeProcessStartUp(screen.display(), program, {}, title)
                                           : timeProcessStartUp(screen.display(), minimal, {run.dir, title}, title);
        if (!r.ok) {
            std::fprintf(stderr, "bench: %s\n", qPrintable(r.error));
            problems = QStringLiteral(" FAILED: ") + r.error;
            return;
        }
        if (!counted)
            return;
        (ofProgram ? times.program : times.floor).push_back(r.ms);
        (ofProgram ? times.programBytes : times.floorBytes).push_back(r.bytesRead);
        (ofProgram ? mapped : minimalMapped).push_back(r.mappedMs);
        long& peak = ofProgram ? peakKb : minimalPeakKb;
        peak = std::max(peak, r.peakKb);
    };
    one(true, false);
    one(false, false);
    for (int round = 0; round < run.rounds; ++round) {
        one(round % 2 == 0, true);
        one(round % 2 != 0, true);
    }
    emitRow("start-up process", run.size.name, times, peakKb,
            QStringLiteral("%1 rounds; mapped at %2 / %3 ms; minimal program's peak %4 MB")
                .arg(run.rounds)
                .arg(median(mapped), 0, 'f', 1)
                .arg(median(minimalMapped), 0, 'f', 1)
                .arg(minimalPeakKb / 1024.0, 0, 'f', 1)
                + problems);
}

} // namespace vantry::bench
