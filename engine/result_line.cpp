#include "engine/result_line.h"

#include <charconv>

#include "engine/catalogue.h"

namespace {

// Kilobytes per millisecond, in double precision like all tally arithmetic.
double throughput(const CycleTally& tally) {
    return static_cast<double>(tally.totalBytes) / (tally.elapsedMs * 1024.0);
}

}  // namespace

double gigabytesPerSecond(const CycleTally& tally) { return throughput(tally) / 1024; }

std::uint64_t bytesPerSecond(const CycleTally& tally) {
    const double perSecond = throughput(tally) * 1024 * 1000;
    // Only a figure a 64-bit count holds converts: beyond it the largest
    // count, NaN (nothing in no time) 0.
    if (!(perSecond < 18446744073709551616.0)) return perSecond > 0 ? UINT64_MAX : 0;
    return static_cast<std::uint64_t>(perSecond);
}

std::string composeResultLine(const CycleTally& tally, int cycleCount, LocaleSource& locale) {
    // Always a point as decimal mark, whatever the process locale says.
    char gb[64];
    const auto end = std::to_chars(gb, gb + sizeof gb, gigabytesPerSecond(tally),
                                   std::chars_format::fixed, 2)
                         .ptr;

    return std::string(gb, end) + " GB / sec. (" +
           formatUInt64Grouped(bytesPerSecond(tally), 0, true, locale) +
           " Byte / sec. )  / measuring loop:" + std::to_string(cycleCount);
}

std::string noMemoryLine(int sizeIndex) {
    return std::string("Not enough memory for 2 x ") + sizeChoiceAt(sizeIndex).text;
}
