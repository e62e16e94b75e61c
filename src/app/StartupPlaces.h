#pragma once
#include <QByteArray>
#include <QString>

namespace vantry {

// A directory as the program's file classes reach it, ending in "/", or why it
// cannot be reached.
struct DirectoryPlace {
    QString path;
    QString problem;
    bool found() const { return problem.isEmpty(); }
};

// The directory of the running program, from the link the system keeps to its
// executable (/proc/self/exe), read as bytes. Never the working directory: a
// program whose directory cannot be known is told so.
DirectoryPlace programDirectory(const QByteArray& executableLink = QByteArrayLiteral("/proc/self/exe"));

// The directory named by these bytes. A name that is not UTF-8 (a directory
// "lat\xE4n") cannot be held by Qt's file classes: it is opened once and
// reached for the rest of the run as /proc/self/fd/N/, which the PDF reader
// the program starts inherits as well.
DirectoryPlace reachableDirectory(const QByteArray& directory);

// Where the help file lies: beside the program (a disc), else in the installed
// tree's share/vantry/ (a program in /usr/bin). Beside the program when in
// neither, so that the message names the place it was looked for.
QString helpFileDirectory(const QString& programDir, const QString& helpFile);

} // namespace vantry
