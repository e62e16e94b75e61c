#pragma once
#include <QElapsedTimer>
#include <QString>

#include <functional>

namespace vantry {

// How far long work has come: `done` of `total` steps of the stage it names
// (`total` 0 when not known). Work that can take long takes one of these; an
// empty one reports nowhere.
using ProgressReport = std::function<void(const QString& stage, qint64 done, qint64 total)>;

// "Checking files: 1200 of 4800 (25%)", or "Reading articles.csv: 1200" without a total.
QString progressLine(const QString& stage, qint64 done, qint64 total);

// Shows a ProgressReport as one line, rewritten in place, on a file descriptor
// (standard error by default) when that is a terminal; otherwise it writes
// nothing, so logs and pipes see only the command's own output. Work that ends
// within `quietMs` shows nothing either, so small collections stay silent.
// The line is cleared when the object goes or clear() is called, before the
// command prints its result.
class TerminalProgress {
public:
    explicit TerminalProgress(int fd = 2, int quietMs = 700);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    bool isTerminal() const { return terminal_; }
    // A report that updates this line; it must not outlive this object.
    ProgressReport report();
    void update(const QString& stage, qint64 done, qint64 total);
    void clear();

private:
    void write(const QByteArray& bytes);

    int fd_;
    int quietMs_;
    bool terminal_;
    bool shown_ = false;
    QElapsedTimer sinceStart_;
    qint64 lastDrawMs_ = -1;
    QString lastStage_;
};

} // namespace vantry
