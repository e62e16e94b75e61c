#include "data/EngineLimits.h"
#include "core/Limits.h"

#include <QLocale>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace vantry {
namespace {

std::atomic<qint64> mostStepsSeen{0};
thread_local qint64 stepCallsBegun = 0;

void noteSteps(qint64 steps)
{
    qint64 seen = mostStepsSeen.load();
    while (steps > seen && !mostStepsSeen.compare_exchange_weak(seen, steps)) {
    }
}

QString megabytes(qint64 bytes) { return QLocale::c().toString(bytes / (1024 * 1024)) + QStringLiteral(" MB"); }

} // namespace

void noteStepCallBegins() { ++stepCallsBegun; }

EngineBounds::EngineBounds(sqlite3* db, qint64 stepBound)
    : db_(db), stepBound_(stepBound < 0 ? limits::StatementSteps : stepBound)
{
    static std::once_flag heapOnce;
    std::call_once(heapOnce, [] {
        sqlite3_soft_heap_limit64(limits::EngineSoftHeapBytes);
        sqlite3_hard_heap_limit64(limits::EngineHardHeapBytes);
    });
    sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, limits::ValueBytes);
    sqlite3_progress_handler(db_, limits::StepsBetweenChecks, &EngineBounds::check, this);
    // Sorts, automatic indexes and materialised subqueries stay in memory, under the heap bound.
    sqlite3_exec(db_, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
}

EngineBounds::~EngineBounds() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }

// The engine adds a statement's steps to its count only when a call of
// sqlite3_step ends. So the steps of the call running now are counted here:
// every check stands for StepsBetweenChecks more, until the engine's count
// moves, which means that call has ended and another one runs.
int EngineBounds::check(void* self)
{
    auto* bounds = static_cast<EngineBounds*>(self);
    if (bounds->stop_ && bounds->stop_())
        return 1;
    qint64 sum = 0, most = 0;
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(bounds->db_, nullptr); stmt; stmt = sqlite3_next_stmt(bounds->db_, stmt)) {
        const qint64 counted = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 0);
        sum += counted;
        if (sqlite3_stmt_busy(stmt))
            most = std::max(most, counted);
    }
    // A new call, told by the call count or by the engine's count moving: a statement
    // finalized between two calls takes its steps out of the sum, which may then look unmoved.
    if (sum != bounds->countedSum_ || stepCallsBegun != bounds->stepCall_) {
        bounds->countedSum_ = sum;
        bounds->stepCall_ = stepCallsBegun;
        bounds->checksInThisCall_ = 0;
    }
    const qint64 running = ++bounds->checksInThisCall_ * limits::StepsBetweenChecks;
    noteSteps(std::max(most, running));
    return most > bounds->stepBound_ || running > bounds->stepBound_ ? 1 : 0;
}

EnginePeaks enginePeaks() { return {mostStepsSeen.load(), sqlite3_memory_highwater(0)}; }

QString boundMessage(int code)
{
    switch (code & 0xFF) {
    case SQLITE_INTERRUPT:
        return QStringLiteral("the statement was stopped after %1 steps, far more than any collection needs")
            .arg(QLocale::c().toString(limits::StatementSteps));
    case SQLITE_NOMEM:
        return QStringLiteral("the statement needs more than the %1 of memory the tables may use")
            .arg(megabytes(limits::EngineHardHeapBytes));
    case SQLITE_TOOBIG:
        return QStringLiteral("a value is longer than %1").arg(megabytes(limits::ValueBytes));
    default: return {};
    }
}

} // namespace vantry
