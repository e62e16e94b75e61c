/*
 * Runs the built command-line tool with a controlled environment and input, and lists or hashes
 * directory trees so that a test can compare them before and after. runBuiltTool blocks until the
 * tool ends or its time is up, and returns exit status, signal and output together. treeDigest
 * relies on the sorted order of treeOf.
 */
#include "BuiltTool.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <csignal>

namespace vantry::testing {

QString builtToolPath()
{
    return QDir(qEnvironmentVariable("VANTRY_TEST_BINARY_DIR")).filePath(QStringLiteral("vantry-collection"));
}

ToolRun runBuiltTool(const QStringList& arguments, const ToolOptions& options)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed before the caller's entries are added, so a test can still set a display on purpose.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // Only the first "=" separates: "A=b=c" sets A to "b=c".
    for (const QString& entry : options.environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    QProcess process;
    process.setProcessEnvironment(env);
    if (!options.workingDir.isEmpty())
        process.setWorkingDirectory(options.workingDir);
    // Without a file or the null device, standard input would be a pipe left open, and a tool
    // reading it would wait for an end that never comes.
    process.setStandardInputFile(options.standardInput.isEmpty() ? QProcess::nullDevice() : options.standardInput);
    process.start(builtToolPath(), arguments);
    ToolRun result;
    // An unset or non-numeric scale reads as 0 and is raised to 1. A scale of 4 stretches 120000
    // ms to 480000 ms.
    const int scale = qMax(1, qEnvironmentVariableIntValue("VANTRY_TIME_SCALE"));
    if (!process.waitForStarted(10000) || !process.waitForFinished(options.timeLimitMs * scale)) {
        process.kill();
        process.waitForFinished(5000);
        result.err = QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }
    // After a crash the exit code is taken as the signal number, with SIGKILL standing in for 0;
    // status stays -1.
    if (process.exitStatus() == QProcess::NormalExit)
        result.status = process.exitCode();
    else
        result.signal = process.exitCode() ? process.exitCode() : SIGKILL;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

QStringList treeOf(const QString& dir)
{
    QStringList entries;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(dir).relativeFilePath(it.next()));
    // The iterator promises no order, so sorting is what makes two listings comparable.
    entries.sort();
    return entries;
}

QByteArray treeDigest(const QString& dir)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& name : treeOf(dir)) {
        hash.addData(name.toUtf8());
        QFile f(QDir(dir).filePath(name));
        // Directories and unreadable files add only their names.
        if (QFileInfo(f.fileName()).isFile() && f.open(QIODevice::ReadOnly))
            hash.addData(f.readAll());
    }
    return hash.result();
}

} // namespace vantry::testing
