// Preloaded into the built tool by tests, to make a rename fail or the process
// die at a chosen step of a command:
//   VANTRY_FAULT_RENAME=SUFFIX:ACTION  acts on the first rename(2) whose target
//   path ends in SUFFIX; ACTION is "eio" (the rename fails with EIO), "kill"
//   (SIGKILL before it), "kill-after" (SIGKILL after it) or "term" (SIGTERM
//   to itself before it, which the tool may handle).
//   VANTRY_FAULT_READ=SUFFIX  makes reads of a file whose path ends in SUFFIX
//   fail with EIO past its first bytes.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

bool fired = false;

// "SUFFIX:ACTION" split at its last colon; nothing when the variable is unset.
bool matches(const char* target, const char** action)
{
    static const char* fault = std::getenv("VANTRY_FAULT_RENAME");
    if (!fault || fired)
        return false;
    const char* colon = std::strrchr(fault, ':');
    if (!colon)
        return false;
    const size_t suffixLength = size_t(colon - fault);
    const size_t targetLength = std::strlen(target);
    if (targetLength < suffixLength || std::strncmp(target + targetLength - suffixLength, fault, suffixLength) != 0)
        return false;
    fired = true;
    *action = colon + 1;
    return true;
}

} // namespace

extern "C" int rename(const char* from, const char* to)
{
    using RenameFunction = int (*)(const char*, const char*);
    static RenameFunction real = reinterpret_cast<RenameFunction>(dlsym(RTLD_NEXT, "rename"));
    const char* action = nullptr;
    if (!matches(to, &action))
        return real(from, to);
    if (std::strcmp(action, "eio") == 0) {
        errno = EIO;
        return -1;
    }
    if (std::strcmp(action, "kill") == 0)
        ::kill(::getpid(), SIGKILL);
    if (std::strcmp(action, "term") == 0)
        ::kill(::getpid(), SIGTERM);
    const int result = real(from, to);
    if (std::strcmp(action, "kill-after") == 0)
        ::kill(::getpid(), SIGKILL);
    return result;
}

// VANTRY_FAULT_READ=SUFFIX: every pread(2) of a file whose path ends in SUFFIX
// fails with EIO after its first page, as an unreadable stretch of a disc does.
extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off_t offset)
{
    using PreadFunction = ssize_t (*)(int, void*, size_t, off_t);
    static PreadFunction real = reinterpret_cast<PreadFunction>(dlsym(RTLD_NEXT, "pread64"));
    static const char* suffix = std::getenv("VANTRY_FAULT_READ");
    if (suffix && offset > 0) {
        char link[64], path[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = ::readlink(link, path, sizeof path - 1);
        if (n > 0) {
            path[n] = '\0';
            const size_t length = std::strlen(suffix);
            if (size_t(n) >= length && std::strcmp(path + n - length, suffix) == 0) {
                errno = EIO;
                return -1;
            }
        }
    }
    return real(fd, buffer, count, offset);
}

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
    return pread64(fd, buffer, count, offset);
}
