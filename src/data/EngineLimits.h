#pragma once
#include <functional>
#include <QString>

struct sqlite3;

namespace vantry {

// Puts one connection under the bounds of data/Limits.h for as long as it
// lives: the step bound of every statement (a progress handler), the longest
// value, the engine's memory for the process, and temporary storage in memory
// only, so that nothing is written to the system's temporary directory.
class EngineBounds {
public:
    // `stepBound`: the steps one statement may take (the program's own bound unless a test sets another).
    explicit EngineBounds(sqlite3* db, qint64 stepBound = -1);
    ~EngineBounds();
    EngineBounds(const EngineBounds&) = delete;
    EngineBounds& operator=(const EngineBounds&) = delete;

    // A statement also stops once `stop` says so (a search a newer one replaces).
    void stopWhen(std::function<bool()> stop) { stop_ = std::move(stop); }

private:
    static int check(void* self);

    sqlite3* db_;
    qint64 stepBound_;
    std::function<bool()> stop_;
    qint64 countedSum_ = -1; // the steps the engine had counted at the last check
    qint64 checksInThisCall_ = 0;
    qint64 stepCall_ = -1; // the step call the checks above count for
};

// Called as each call of sqlite3_step begins, on the thread that makes it: the
// bound counts that call's steps from nought.
void noteStepCallBegins();

// The most steps any statement of the process was seen to take, and the
// engine's peak memory: what the benchmark reports beside the bounds.
struct EnginePeaks {
    qint64 statementSteps = 0;
    qint64 heapBytes = 0;
};
EnginePeaks enginePeaks();

// The reader's words for a failure that one of the bounds caused; empty for
// any other failure code.
QString boundMessage(int code);

} // namespace vantry
