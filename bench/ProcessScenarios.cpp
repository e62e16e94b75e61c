// Start-up as a person meets it: from starting the program's process until its
// main window is mapped and drawn on a virtual X screen, paired round by round
// with the minimal Qt program doing the same job (and the bare window alone).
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
    // Three sides, the order rotating every round: the program, the minimal
    // program doing the same job (the row's floor), the bare minimal one (the note).
    enum Side { Program, SameJob, Bare };
    SideBySide times;
    std::vector<double> bare, mapped, minimalMapped;
    std::vector<long long> bareBytes;
    long peakKb = 0, minimalPeakKb = 0;
    QString problems;
    auto one = [&](Side side, bool counted) {
        const ProcessStartUp r = side == Program ? timeProcessStartUp(screen.display(), program, {}, title)
                                 : side == SameJob
                                     ? timeProcessStartUp(screen.display(), minimal, {run.dir, title}, title)
                                     : timeProcessStartUp(screen.display(), minimal,
                                                          {QStringLiteral("--bare"), run.dir, title}, title);
        if (!r.ok) {
            std::fprintf(stderr, "bench: %s\n", qPrintable(r.error));
            problems = QStringLiteral(" FAILED: ") + r.error;
            return;
        }
        if (!counted)
            return;
        (side == Program ? times.program : side == SameJob ? times.floor : bare).push_back(r.ms);
        (side == Program ? times.programBytes : side == SameJob ? times.floorBytes : bareBytes).push_back(r.bytesRead);
        if (side == Bare)
            return;
        (side == Program ? mapped : minimalMapped).push_back(r.mappedMs);
        long& peak = side == Program ? peakKb : minimalPeakKb;
        peak = std::max(peak, r.peakKb);
    };
    for (Side side : {Program, SameJob, Bare})
        one(side, false);
    for (int round = 0; round < run.rounds; ++round)
        for (int k = 0; k < 3; ++k)
            one(Side((k + round) % 3), true);
    emitRow("start-up process", run.size.name, times, peakKb,
            QStringLiteral("%1 rounds; floor: the same job (splash, hour-glass, dialog); mapped at %2 / %3 ms;"
                           " minimal program's peak %4 MB; bare minimal: %5 ms, ratio %6, read %7 KB")
                .arg(run.rounds)
                .arg(median(mapped), 0, 'f', 1)
                .arg(median(minimalMapped), 0, 'f', 1)
                .arg(minimalPeakKb / 1024.0, 0, 'f', 1)
                .arg(median(bare), 0, 'f', 1)
                .arg(median(times.program) / median(bare), 0, 'f', 2)
                .arg(mean(bareBytes) / 1024.0, 0, 'f', 1)
                + problems);
}

} // namespace vantry::bench
