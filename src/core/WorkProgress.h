#pragma once
#include <QtGlobal>

#include <functional>

namespace vantry {

// Told how much of a long piece of work is done of how much; false stops the work.
using WorkProgress = std::function<bool(qint64 done, qint64 total)>;

// Raised when a WorkProgress asked to stop.
struct WorkCancelled {};

} // namespace vantry
