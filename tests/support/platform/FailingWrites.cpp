/*
 * Passes writes through to the real call until a byte budget is used up.
 */
#include "FailingWrites.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace vantry::testing {

FailingWrites::FailingWrites(qint64 bytes) : limit_(bytes) { ByteWriter::install(this); }
FailingWrites::~FailingWrites() { ByteWriter::install(nullptr); }

ssize_t FailingWrites::write(int fd, const void* data, size_t size)
{
    if (written_ >= limit_) {
        errno = EIO;
        return -1;
    }
    // The write crossing the limit is shortened: with limit 10 and 8 written, a request for 5
    // writes 2, and the next fails.
    const ssize_t n = ::write(fd, data, std::min<size_t>(size, size_t(limit_ - written_)));
    if (n > 0)
        written_ += n;
    return n;
}

ssize_t FailingWrites::copyRange(int, int, size_t)
{
    errno = ENOSYS;
    return -1;
}

} // namespace vantry::testing
