// Waiting in tests: every wait has a bound, so a test whose awaited thing
// never comes fails instead of hanging.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

// A point in time a test waits up to, counted from its creation.
class Deadline {
public:
    explicit Deadline(std::uint32_t ms)
        : end(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)) {}

    bool passed() const { return std::chrono::steady_clock::now() >= end; }

    // Milliseconds left, 0 once passed.
    std::uint32_t remainingMs() const {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        return left.count() > 0 ? static_cast<std::uint32_t>(left.count()) : 0;
    }

private:
    std::chrono::steady_clock::time_point end;
};

// Asks `done` every 20 ms until it holds (true) or `timeoutMs` have passed
// (false).
inline bool waitUntil(std::uint32_t timeoutMs, const std::function<bool()>& done) {
    const Deadline deadline(timeoutMs);
    for (;;) {
        if (done()) {
            return true;
        }
        if (deadline.passed()) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
