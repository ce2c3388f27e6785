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

// The delays a loaded run steps through, from none to a wait at which the
// load threads' traffic no longer matters: nanoseconds after each line.
// A pause costs from one to dozens of nanoseconds by processor, so the
// steps are named in time and turned into pauses by the calibration; they
// are finest below 10 ns, where a team of load threads nears its peak.
const std::vector<double>& defaultInjectionDelays();

struct InjectionStep {
    double ns = 0;          // the wait after each line
    double iterations = 0;  // pause iterations a line, on average, by the calibration
};

std::vector<InjectionStep> injectionSteps(const std::vector<double>& delaysNs,
                                          double nsPerIteration);
