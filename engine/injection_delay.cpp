/*
 * Times the processor's pause and turns waits in nanoseconds into counts of pauses. calibratePause
 * gives the cost of one pause, delaysForPeak gives the waits from the time a line takes at the
 * peak, and injectionSteps divides the second by the first.
 */
#include "engine/injection_delay.h"

#include <algorithm>
#include <chrono>

#include "engine/statistics.h"

#if defined(__i386__) || defined(__x86_64__) || defined(_M_IX86) || defined(_M_X64)
#include <immintrin.h>
#define QUILLORY_HAS_PAUSE 1
#endif

namespace {

class SystemPauseClock : public PauseClock {
public:
    std::uint64_t nowNs() override {
        const auto since = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
    }
    void pause(std::uint64_t iterations) override { pauseIterations(iterations); }
};

}  // namespace

void pauseIterations(std::uint64_t iterations) {
    for (std::uint64_t i = 0; i < iterations; ++i) {
#ifdef QUILLORY_HAS_PAUSE
        _mm_pause();
#else
        // An empty statement the compiler may not drop or merge.
        asm volatile("" ::: "memory");
#endif
    }
}

PauseClock& systemPauseClock() {
    static SystemPauseClock clock;
    return clock;
}

double calibratePause(PauseClock& clock, std::uint64_t spanNs, int rounds) {
    std::uint64_t count = 256;
    std::uint64_t elapsed = 0;
    // Grown until one timing is long enough for the clock's steps not to matter.
    for (;;) {
        const std::uint64_t begin = clock.nowNs();
        clock.pause(count);
        elapsed = clock.nowNs() - begin;
        // The cap ends the loop on a clock that stands still: from 256, doubling reaches 2^40
        // after 32 steps.
        if (elapsed >= spanNs || count >= (std::uint64_t{1} << 40)) break;
        // Under a sixteenth of the span, growing eightfold still stays below about half of it;
        // nearer, or at a reading of 0, the count doubles.
        count *= elapsed > 0 && elapsed < spanNs / 16 ? 8 : 2;
    }
    std::vector<double> figures;
    for (int r = 0; r < rounds; ++r) {
        const std::uint64_t begin = clock.nowNs();
        clock.pause(count);
        figures.push_back(static_cast<double>(clock.nowNs() - begin) / static_cast<double>(count));
    }
    // With no rounds asked for, the last timing of the growth serves.
    if (figures.empty()) return static_cast<double>(elapsed) / static_cast<double>(count);
    return spreadOf(figures).median;
}

std::vector<double> delaysForPeak(double lineNs) {
    // Written as a negation so that NaN is refused too.
    if (!(lineNs > 0)) return {};
    static const double parts[] = {1,   0.97, 0.94, 0.91, 0.88, 0.85, 0.8,  0.75, 0.7,
                                   0.6, 0.5,  0.4,  0.3,  0.2,  0.1,  0.05, 0.02};
    std::vector<double> delays;
    // Solves lineNs / (lineNs + d) = part for d: with 10 ns a line, part 0.5 gives 10 ns and part
    // 0.1 gives 90.
    for (double part : parts) delays.push_back(lineNs * (1 / part - 1));
    // Stays the longest wait, as part 0.02 gives only 49 times lineNs.
    delays.push_back(std::max(20000.0, lineNs * 1000));
    return delays;
}

std::vector<InjectionStep> injectionSteps(const std::vector<double>& delaysNs,
                                          double nsPerIteration) {
    std::vector<InjectionStep> steps;
    for (double ns : delaysNs)
        steps.push_back({ns, nsPerIteration > 0 ? ns / nsPerIteration : 0.0});
    return steps;
}
