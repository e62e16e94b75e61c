/*
 * Closes descriptors; close() releases first, so the destructor does not repeat a failed close.
 */
#include "platform/FileDescriptor.h"

#include <unistd.h>

namespace vantry {

void FileDescriptor::reset(int fd) noexcept
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

bool FileDescriptor::close() noexcept
{
    const int fd = release();
    return fd < 0 || ::close(fd) == 0;
}

} // namespace vantry
