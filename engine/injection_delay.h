// The injection delay of a loaded run: a number of pause instructions a load
// thread waits after each cache line it works on, and what such a wait
// costs in nanoseconds on this processor, measured on a clock that tests
// can fake.
#pragma once

#include <cstdint>
#include <vector>

// Spins for `iterations` pause instructions: the processor's spin-wait hint
// where it has one, which leaves the memory system alone and lets a sibling
// hardware thread run; elsewhere a loop the compiler must keep.
void pauseIterations(std::uint64_t iterations);

// The clock the calibration reads and the pause it times.
class PauseClock {
public:
    virtual ~PauseClock() = default;
    virtual std::uint64_t nowNs() = 0;
    virtual void pause(std::uint64_t iterations) = 0;
};

// The steady clock and the processor's own pause.
PauseClock& systemPauseClock();

// Nanoseconds one pause iteration takes: the median of `rounds` timings of
// a count of iterations grown until one timing lasts at least `spanNs`.
double calibratePause(PauseClock& clock, std::uint64_t spanNs = 2000000, int rounds = 5);

// The delays that bring the load down to set parts of its peak: many near
// the peak, where latency rises, fewer below, and a last one at which the
// load hardly matters. `lineNs` is what one line takes a load thread at the
// peak (threads x bytes a line / peak bytes a second); a delay d then
// leaves about lineNs / (lineNs + d) of the peak, and more where the
// memory's queues, emptier, make each line quicker. Empty when `lineNs` is
// not positive.
std::vector<double> delaysForPeak(double lineNs);

struct InjectionStep {
    double ns = 0;          // the wait after each line
    double iterations = 0;  // pause iterations a line, on average, by the calibration
};

std::vector<InjectionStep> injectionSteps(const std::vector<double>& delaysNs,
                                          double nsPerIteration);
