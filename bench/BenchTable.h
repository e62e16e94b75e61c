#pragma once
#include <QString>
#include <QStringList>

namespace vantry::bench {

// The parent run: makes the collections, runs one child process per size (and
// one for the file scenarios) and prints their rows as one table. `only` names
// the runs to make ("small", "files", ...); empty runs them all.
int runParent(const QString& cacheDir, const QStringList& only);

} // namespace vantry::bench
