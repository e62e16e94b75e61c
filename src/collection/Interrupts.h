#pragma once
#include <QString>

#include <csignal>
#include <sys/types.h>

namespace vantry {

// On SIGINT, SIGTERM or SIGHUP the tool ends the children it started, removes
// the part files and directories it is writing, and then ends by that signal,
// so that an interrupted command leaves nothing half-made behind. The handler
// does only what is safe in a signal handler (kill, unlink, rmdir).
void installInterruptCleanup();

// While it lives, `path` (a file, or a directory of files) is removed on an interrupt.
class RemovedOnInterrupt {
public:
    explicit RemovedOnInterrupt(const QString& path);
    ~RemovedOnInterrupt();
    RemovedOnInterrupt(const RemovedOnInterrupt&) = delete;
    RemovedOnInterrupt& operator=(const RemovedOnInterrupt&) = delete;

private:
    int slot_ = -1;
};

// While it lives, the child `pid` is sent SIGTERM on an interrupt.
class EndedOnInterrupt {
public:
    explicit EndedOnInterrupt(pid_t pid);
    ~EndedOnInterrupt();
    EndedOnInterrupt(const EndedOnInterrupt&) = delete;
    EndedOnInterrupt& operator=(const EndedOnInterrupt&) = delete;

private:
    int slot_ = -1;
};

// Holds interrupts back while it lives: steps that must go together (the
// renames that put a new set of tables in place) are not cut between.
class InterruptsHeld {
public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
    sigset_t previous_;
};

// Removes a directory and the files directly in it (a staging or part
// directory holds no subdirectories). True when it is gone.
bool removeFlatDirectory(const QString& path);

} // namespace vantry
