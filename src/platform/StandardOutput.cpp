/*
 * Makes failures to write standard output visible to the caller. claimStandardDescriptors() runs
 * first and its result goes to StandardOutput, which keeps the first error it meets in error_.
 * finish() closes the descriptor and gives the verdict, which printToStandardOutput() turns into
 * an exit code.
 */
#include "platform/StandardOutput.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace vantry {

bool claimStandardDescriptors()
{
    bool outputClosed = false;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        if (fd == 1)
            outputClosed = true;
        // The lowest free number is this one, since the lower ones are open by now.
        const int opened = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (opened != fd && opened >= 0)
            ::close(opened);
    }
    return outputClosed;
}

// A descriptor closed at the start may now be /dev/null, which accepts everything; presetting
// EBADF makes the writes fail all the same.
StandardOutput::StandardOutput(bool wasClosed, int fd) : fd_(fd), error_(wasClosed ? EBADF : 0)
{
    // Without buffering, data goes to writeData() during the write call and not at some later
    // flush.
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

StandardOutput::~StandardOutput() { finish(); }

qint64 StandardOutput::writeData(const char* data, qint64 size)
{
    if (error_ != 0)
        return -1;
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd_, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno; it is recorded as a full disk, and returning
            // here keeps the loop from spinning.
            error_ = n < 0 ? errno : ENOSPC;
            return -1;
        }
        done += n;
    }
    return done;
}

bool StandardOutput::finish()
{
    if (fd_ < 0)
        return !failed();
    // Close even after a failure: nothing more is written.
    const int fd = fd_;
    // Cleared before closing, so that the destructor's finish() cannot close a number that has
    // been reused.
    fd_ = -1;
    // An earlier write error is kept over one from close().
    if (::close(fd) != 0 && error_ == 0 && errno != EINTR)
        error_ = errno;
    return !failed();
}

QString StandardOutput::errorText() const
{
    return failed() ? QStringLiteral("write error: ") + systemErrorText(error_) : QString();
}

int printToStandardOutput(const char* program, const QByteArray& text, bool outputWasClosed)
{
    StandardOutput out(outputWasClosed);
    // The result can be ignored because finish() reports a remembered error.
    out.write(text);
    if (out.finish())
        return 0;
    std::fprintf(stderr, "%s: %s\n", program, out.errorText().toLocal8Bit().constData());
    return 1;
}

} // namespace vantry
