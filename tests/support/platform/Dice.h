#pragma once
#include <QtGlobal>

namespace vantry::testing {

// A small random source (xorshift) whose sequence is the same on every
// machine, so that a failing random case can be run again from its seed.
class Dice {
public:
    explicit Dice(quint64 state) : state_(state) {}
    quint64 next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    int below(int n) { return int(next() % quint64(n)); }

private:
    quint64 state_;
};

} // namespace vantry::testing
