// Preloaded into the built tool by tests, to make a rename fail or the process
// die at a chosen step of a command:
//   VANTRY_FAULT_RENAME=SUFFIX:ACTION  acts on the first rename(2) whose target
//   path ends in SUFFIX; ACTION is "eio" (the rename fails with EIO), "kill"
//   (SIGKILL before it), "kill-after" (SIGKILL after it) or "term" (SIGTERM
//   to itself before it, which the tool may handle).
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

bool fired = false;

// "SUFFIX:ACTION" split at its last colon; nothing when the variable is unset.
bool matches(const char* target, const char** action)
{
    static const char* spec = std::getenv("VANTRY_FAULT_RENAME");
    if (!spec || fired)
        return false;
    const char* colon = std::strrchr(spec, ':');
    if (!colon)
        return false;
    const size_t suffixLength = size_t(colon - spec);
    const size_t targetLength = std::strlen(target);
    if (targetLength < suffixLength || std::strncmp(target + targetLength - suffixLength, spec, suffixLength) != 0)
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
