/*
 * Turns the cycles' spread and the machine's load into one note, or into nothing when all stay
 * under their thresholds. noiseNote puts the spread first and appends what othersSeen found.
 */
#include "console/sys/noise.h"

#include <cmath>
#include <cstdio>

namespace {

std::string oneDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string percent(double share) { return std::to_string(std::lround(share * 100)) + " %"; }

}  // namespace

std::string othersSeen(const MachineLoad& load, int ownThreads) {
    std::string seen;
    // The run's own threads count in the load: 12.4 with 8 of them leaves 4.4, over the 3.75 that
    // 15 CPUs allow.
    const double others = load.loadAverage - ownThreads;
    if (load.loadAverage >= 0 && load.cpus > 0 && others >= BUSY_SHARE * load.cpus)
        seen =
            "load " + oneDecimal(load.loadAverage) + " on " + std::to_string(load.cpus) + " CPUs";
    if (load.stolenShare >= STOLEN_SHARE)
        seen += (seen.empty() ? "" : "; ") + percent(load.stolenShare) +
                " of CPU time taken by the hypervisor";
    return seen;
}

std::string noiseNote(double spread, const MachineLoad& load, int ownThreads) {
    std::string seen;
    // A negative, unknown spread never passes this test.
    if (spread > NOISY_SPREAD) seen = "cycles varied by " + percent(spread);
    const std::string others = othersSeen(load, ownThreads);
    if (!others.empty()) seen += (seen.empty() ? "" : "; ") + others;
    if (seen.empty()) return "";
    return "Note: " + seen + ": these figures are not this machine's best.";
}
