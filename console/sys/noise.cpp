/*
 * Judges whether a figure was disturbed and words the note about it. Each of three signs, spread,
 * foreign load and stolen time, is tested on its own against its threshold and adds a phrase. The
 * phrases are joined into one sentence, and with none the result is empty.
 */
#include "console/sys/noise.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

std::string oneDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Rounds to the nearest whole percent: 0.384 gives "38 %".
std::string percent(double share) { return std::to_string(std::lround(share * 100)) + " %"; }

}  // namespace

std::string noiseNote(double spread, const MachineLoad& load, int ownThreads) {
    std::vector<std::string> seen;
    if (spread > NOISY_SPREAD) seen.push_back("cycles varied by " + percent(spread));
    // With a load of 12.4, 4 own threads and 15 CPUs, others account for 8.4, above the limit of
    // 3.75. The note still shows the full 12.4.
    const double others = load.loadAverage - ownThreads;
    if (load.loadAverage >= 0 && load.cpus > 0 && others >= BUSY_SHARE * load.cpus)
        seen.push_back("load " + oneDecimal(load.loadAverage) + " on " + std::to_string(load.cpus) +
                       " CPUs");
    // An unknown share is -1 and so stays below the threshold.
    if (load.stolenShare >= STOLEN_SHARE)
        seen.push_back(percent(load.stolenShare) + " of CPU time taken by the hypervisor");
    if (seen.empty()) return "";
    std::string note = "Note: ";
    for (std::size_t i = 0; i < seen.size(); ++i) note += (i ? "; " : "") + seen[i];
    return note + ": these figures are not this machine's best.";
}
