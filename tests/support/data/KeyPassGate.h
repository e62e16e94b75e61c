#pragma once
// Holds every pass over a result's keys back at its start, until released or
// stopped (ten seconds at most, so that no test hangs), and notes how it ends.
#include "data/ResultSetSeek.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vantry::testing {

class KeyPassGate {
public:
    KeyPassGate()
    {
        KeyPass::setWatch({[this](const std::atomic_bool& stopped) { hold(stopped); },
                           [this](size_t keys) { finishedKeys_ = long(keys); }});
    }
    ~KeyPassGate()
    {
        release();
        KeyPass::setWatch({});
    }
    KeyPassGate(const KeyPassGate&) = delete;
    KeyPassGate& operator=(const KeyPassGate&) = delete;

    void release()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        wake_.notify_all();
    }
    int started() const { return started_; }
    // The pass was stopped while it was held.
    bool sawStop() const { return sawStop_; }
    // Nobody released or stopped it within the limit: whatever waited for it waited in vain.
    bool heldTooLong() const { return heldTooLong_; }
    // The keys the pass kept; -1 while it has not ended.
    long finishedKeys() const { return finishedKeys_; }

private:
    void hold(const std::atomic_bool& stopped)
    {
        ++started_;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::unique_lock<std::mutex> lock(mutex_);
        // The stop flag wakes nobody: look at it every few milliseconds.
        while (!released_ && !stopped.load()) {
            if (std::chrono::steady_clock::now() > limit) {
                heldTooLong_ = true;
                return;
            }
            wake_.wait_for(lock, std::chrono::milliseconds(5));
        }
        sawStop_ = stopped.load();
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool released_ = false;
    std::atomic_int started_{0};
    std::atomic_bool sawStop_{false}, heldTooLong_{false};
    std::atomic_long finishedKeys_{-1};
};

} // namespace vantry::testing
