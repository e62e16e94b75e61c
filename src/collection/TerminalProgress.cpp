#include "collection/TerminalProgress.h"

#include <cerrno>
#include <unistd.h>

namespace vantry {
namespace {
// Redraws at most this often: enough to see it move, little enough to cost nothing.
constexpr qint64 RedrawMs = 100;
}

QString progressLine(const QString& stage, qint64 done, qint64 total)
{
    if (total <= 0)
        return QStringLiteral("%1: %2").arg(stage).arg(done);
    const qint64 percent = qBound(qint64(0), done * 100 / total, qint64(100));
    return QStringLiteral("%1: %2 of %3 (%4%)").arg(stage).arg(done).arg(total).arg(percent);
}

TerminalProgress::TerminalProgress(int fd, int quietMs) : fd_(fd), quietMs_(quietMs), terminal_(isatty(fd) == 1)
{
    sinceStart_.start();
}

TerminalProgress::~TerminalProgress()
{
    clear();
}

ProgressReport TerminalProgress::report()
{
    if (!terminal_)
        return {};
    return [this](const QString& stage, qint64 done, qint64 total) { update(stage, done, total); };
}

void TerminalProgress::update(const QString& stage, qint64 done, qint64 total)
{
    if (!terminal_)
        return;
    const qint64 now = sinceStart_.elapsed();
    if (now < quietMs_)
        return;
    // A new stage and the last step are drawn at once, so the line never lags behind.
    const bool due = stage != lastStage_ || done == total || lastDrawMs_ < 0 || now - lastDrawMs_ >= RedrawMs;
    if (!due)
        return;
    lastDrawMs_ = now;
    lastStage_ = stage;
    // Carriage return and erase-to-end-of-line: the line is rewritten in place.
    write("\r\x1b[K" + progressLine(stage, done, total).toLocal8Bit());
    shown_ = true;
}

void TerminalProgress::clear()
{
    if (!shown_)
        return;
    write("\r\x1b[K");
    shown_ = false;
}

void TerminalProgress::write(const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // a closed terminal: progress is not worth failing the work for
        data += n;
        left -= n;
    }
}

} // namespace vantry
