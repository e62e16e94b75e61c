/*
 * Keeps two fixed tables, of paths and of child processes, that the guard objects fill and empty
 * and the signal handler reads. A guard takes a free slot when built and gives it back when
 * destroyed, so the handler acts only on what is registered at that moment. The tables are static
 * arrays with atomic markers because a handler may neither allocate nor take a lock.
 */
#include "collection/Interrupts.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vantry {
namespace {

constexpr int kSlots = 32;

struct PathSlot {
    std::atomic<bool> used{false};
    char path[PATH_MAX];
};
struct ChildSlot {
    std::atomic<pid_t> pid{0};
};

PathSlot paths[kSlots];
ChildSlot children[kSlots];

const int Signals[] = {SIGINT, SIGTERM, SIGHUP};

// getdents64 and unlinkat are plain system calls, safe in a handler (opendir is not).
bool removeFlatDirectoryAt(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return ::rmdir(path) == 0;
    alignas(8) char buffer[4096];
    // Removing entries while listing them can make the listing skip some, so it is read again from
    // the start until a round removes nothing. With three files, round 0 removes them, round 1
    // finds none and stops, and rmdir follows.
    for (int round = 0; round < 64; ++round) {
        ::lseek(fd, 0, SEEK_SET);
        bool removedAny = false;
        for (;;) {
            const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (long at = 0; at < n;) {
                // Mirrors the record getdents64 fills in: the name starts at byte 19, right after
                // type, and reclen leads to the next record.
                struct Entry {
                    ino64_t ino;
                    off64_t off;
                    unsigned short reclen;
                    unsigned char type;
                    char name[1];
                };
                const Entry* e = reinterpret_cast<const Entry*>(buffer + at);
                at += e->reclen;
                if (std::strcmp(e->name, ".") == 0 || std::strcmp(e->name, "..") == 0)
                    continue;
                // Without AT_REMOVEDIR a subdirectory stays, and the final rmdir then fails and
                // gives false.
                if (::unlinkat(fd, e->name, 0) == 0)
                    removedAny = true;
            }
        }
        if (!removedAny)
            break;
    }
    ::close(fd);
    return ::rmdir(path) == 0;
}

// The signal is blocked while its handler runs, so the raise at the end stays pending and ends the
// process once the handler returns.
void onInterrupt(int signal)
{
    const int savedErrno = errno;
    // Children are signalled before the paths they may be writing are removed.
    for (ChildSlot& child : children)
        if (const pid_t pid = child.pid.load(); pid > 0)
            ::kill(pid, SIGTERM);
    for (int i = kSlots - 1; i >= 0; --i) {
        if (!paths[i].used.load())
            continue;
        // unlink refuses a directory with EISDIR on Linux and EPERM under POSIX; only then is the
        // path treated as a directory.
        if (::unlink(paths[i].path) != 0 && (errno == EISDIR || errno == EPERM))
            removeFlatDirectoryAt(paths[i].path);
    }
    errno = savedErrno;
    // Ends by the same signal, as the shell expects of an interrupted command.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

void installInterruptCleanup()
{
    // The mask holds all three signals, so a second one cannot break into a cleanup under way.
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    for (int s : Signals)
        sigaddset(&action.sa_mask, s);
    for (int s : Signals) {
        struct sigaction old {};
        // A signal ignored by whoever started us stays ignored (nohup).
        if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        ::sigaction(s, &action, nullptr);
    }
}

RemovedOnInterrupt::RemovedOnInterrupt(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    // The slot needs room for the ending zero too. A longer path, or a full table, leaves slot_ at
    // -1, and the destructor then touches nothing.
    if (bytes.size() >= PATH_MAX)
        return;
    for (int i = 0; i < kSlots; ++i) {
        if (paths[i].used.load())
            continue;
        std::memcpy(paths[i].path, bytes.constData(), size_t(bytes.size()) + 1);
        paths[i].used.store(true); // the path is whole before the handler can see the slot
        slot_ = i;
        return;
    }
}

RemovedOnInterrupt::~RemovedOnInterrupt()
{
    if (slot_ >= 0)
        paths[slot_].used.store(false);
}

EndedOnInterrupt::EndedOnInterrupt(pid_t pid)
{
    for (int i = 0; i < kSlots; ++i) {
        // Reset on each pass, because a failed exchange writes the pid it found into it.
        pid_t free = 0;
        if (children[i].pid.compare_exchange_strong(free, pid)) {
            slot_ = i;
            return;
        }
    }
}

EndedOnInterrupt::~EndedOnInterrupt()
{
    if (slot_ >= 0)
        children[slot_].pid.store(0);
}

InterruptsHeld::InterruptsHeld()
{
    // A signal arriving meanwhile stays pending and is delivered when the destructor restores the
    // earlier mask. Restoring that mask, rather than unblocking, lets these objects nest.
    sigset_t held;
    sigemptyset(&held);
    for (int s : Signals)
        sigaddset(&held, s);
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

InterruptsHeld::~InterruptsHeld()
{
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

bool removeFlatDirectory(const QString& path)
{
    return removeFlatDirectoryAt(QFile::encodeName(path).constData());
}

} // namespace vantry
