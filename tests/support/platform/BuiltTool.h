#pragma once
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vantry::testing {

// The built vantry-collection, run as from a plain terminal (no display).
QString builtToolPath();

struct ToolRun {
    int status = -1;  // exit status; -1 when it did not end by itself within the limit
    int signal = 0;   // the signal that ended it, if one did
    QString out;
    QString err;
};

struct ToolOptions {
    QString workingDir;
    QString standardInput;       // a file to read standard input from; none: empty input
    QStringList environment;     // NAME=VALUE entries added
    int timeLimitMs = 120000;    // a hang check, never a speed goal
};

ToolRun runBuiltTool(const QStringList& arguments, const ToolOptions& options = {});

// Every entry below `dir`, hidden ones included, as relative paths, sorted.
QStringList treeOf(const QString& dir);
// A digest of the names and bytes of everything below `dir`.
QByteArray treeDigest(const QString& dir);

} // namespace vantry::testing
