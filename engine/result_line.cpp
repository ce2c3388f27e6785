#include "engine/result_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>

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

std::string fixedTwoDecimals(double value) {
    // As the C library: the sign stays even where the digits round to zero.
    if (std::signbit(value) && !std::isnan(value)) return "-" + fixedTwoDecimals(-value);
    // Locale-free conversions only: always a point as decimal mark.
    char text[1200];
    if (std::isfinite(value)) {
        // Every fractional digit of the binary value: a double's lowest bit
        // lies at most 53 - exponent binary places, so as many decimal places
        // below the point. The portable formatter then rounds that exact
        // text half up.
        int exponent = 0;
        std::frexp(value, &exponent);
        const int places = std::clamp(53 - exponent, 2, 1100);
        const auto [end, error] =
            std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, places);
        NumberFormat format;
        format.numDigits = 2;
        format.leadingZero = 1;
        format.decimalSep = ".";
        char rounded[400];
        if (error == std::errc()) {
            *end = '\0';
            if (formatNumberText(text, format, rounded, sizeof rounded)) return rounded;
        }
    }
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr;
    return std::string(text, end);
}

std::string composeResultLine(const CycleTally& tally, int cycleCount, LocaleSource& locale) {
    return fixedTwoDecimals(gigabytesPerSecond(tally)) + " GB / sec. (" +
           formatUInt64Grouped(bytesPerSecond(tally), 0, true, locale) +
           " Byte / sec. )  / measuring loop:" + std::to_string(cycleCount);
}

std::string noMemoryLine(int sizeIndex) {
    return std::string("Not enough memory for 2 x ") + sizeChoiceAt(sizeIndex).text;
}
