#pragma once

#include <cstddef>

// A small generator of our own, so the benchmarks' corpora are the same on
// every machine.
class Random {
public:
    explicit Random(unsigned long long seed) : state_(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
    unsigned next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>(state_ >> 33);
    }
    // A whole number from `low` to `high`, both in.
    int between(int low, int high) { return low + static_cast<int>(next() % static_cast<unsigned>(high - low + 1)); }
    // A number from `low` to `high`, in a thousand steps.
    double real(double low, double high) { return low + (high - low) * (next() % 1000) / 999.0; }
    // From 0 to 99.
    int percent() { return between(0, 99); }
    template <typename T, std::size_t N>
    const T& pick(const T (&items)[N]) {
        return items[next() % N];
    }

private:
    unsigned long long state_;
};
