#pragma once
#include "Measure.h"

#include <QString>
#include <QStringList>

namespace vantry::bench {

// One result line of a child run: the medians of each side, the bytes read per
// round (mean) and the peak memory during the scenario.
void emitRow(const char* scenario, const char* size, const SideBySide& times, long peakKb, const QString& note);

// The parent run: makes the collections, runs one child process per size (and
// one for the file scenarios) and prints their rows as one table. `only` names
// the runs to make ("small", "huge", "files", "all"); empty runs the default ones.
int runParent(const QString& cacheDir, const QStringList& only);

} // namespace vantry::bench
