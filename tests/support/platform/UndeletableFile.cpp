/*
 * Makes a file that resists deletion, by one of two means tried in order: the immutable flag
 * first, then, for a user other than root, a read-only parent directory. The members immutable_
 * and holder_ remember which means was used, and the destructor undoes just that one.
 */
#include "UndeletableFile.h"
#include "TestFiles.h"
#include "platform/FileDescriptor.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vantry::testing {
namespace {

// Sets or clears the immutable flag; false where the file system has none.
bool setImmutable(const QString& path, bool on)
{
    const FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    int flags = 0;
    if (!fd.valid() || ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0)
        return false;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    return ::ioctl(fd.get(), FS_IOC_SETFLAGS, &flags) == 0;
}

} // namespace

UndeletableFile::UndeletableFile(const QString& path) : path_(path)
{
    // The content goes in first, since an immutable file can no longer be written.
    write(path, "data");
    immutable_ = setImmutable(path, true);
    // Root ignores directory permissions, so for root without the flag neither member is set and
    // works() gives false.
    if (!immutable_ && ::geteuid() != 0) {
        holder_ = QFileInfo(path).absolutePath();
        QFile::setPermissions(holder_, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
}

UndeletableFile::~UndeletableFile()
{
    if (immutable_)
        setImmutable(path_, false);
    if (!holder_.isEmpty())
        QFile::setPermissions(holder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace vantry::testing
