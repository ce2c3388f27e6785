/*
 * Converts between size text and bytes in integer arithmetic, so no rounding slips in, and derives
 * the pass budget from a size. parseSizeText reads whole part, fraction and unit in that order,
 * checks the syntax before the range, and writes its output only on Ok.
 */
#include "engine/buffer_size.h"

#include "engine/catalogue.h"

namespace {

constexpr int MAX_FRACTION_DIGITS = 9;

std::uint64_t unitFor(char c) {
    switch (c) {
    case 'K':
    case 'k': return KIB;
    case 'M':
    case 'm': return MIB;
    case 'G':
    case 'g': return GIB;
    default: return 0;
    }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

SizeParse parseSizeText(const std::string& text, std::uint64_t& bytes) {
    std::size_t at = 0;
    std::uint64_t whole = 0;
    // The largest whole number that could be valid even in the smallest unit, K.
    const std::uint64_t wholeLimit = MAX_BUFFER_BYTES / KIB;
    bool tooLarge = false;
    if (at == text.size() || !isDigit(text[at])) return SizeParse::Malformed;
    for (; at < text.size() && isDigit(text[at]); ++at) {
        whole = whole * 10 + static_cast<std::uint64_t>(text[at] - '0');
        // Clamping stops a long digit string from overflowing, while reading on lets a later bad
        // character still be reported as Malformed.
        if (whole > wholeLimit) tooLarge = true, whole = wholeLimit;
    }
    // The fraction is kept as digits over 10^n, so 1.5G is exact.
    std::uint64_t fraction = 0, scale = 1;
    if (at < text.size() && text[at] == '.') {
        ++at;
        if (at == text.size() || !isDigit(text[at])) return SizeParse::Malformed;
        for (int digits = 0; at < text.size() && isDigit(text[at]); ++at, ++digits) {
            if (digits == MAX_FRACTION_DIGITS) return SizeParse::Malformed;
            fraction = fraction * 10 + static_cast<std::uint64_t>(text[at] - '0');
            scale *= 10;
        }
    }
    // Without a suffix the number counts megabytes, so "32" equals "32M".
    std::uint64_t unit = MIB;
    if (at < text.size()) {
        unit = unitFor(text[at++]);
        if (unit == 0 || at != text.size()) return SizeParse::Malformed;
    }
    if (tooLarge || whole > MAX_BUFFER_BYTES / unit) return SizeParse::TooLarge;
    // fraction < 10^9 and unit <= 2^30: the product stays below 2^60.
    const std::uint64_t part = fraction * unit;
    // For "1.5G", fraction is 5 and scale 10, so 5 * 2^30 / 10 adds exactly half a GiB.
    const std::uint64_t total = whole * unit + part / scale;
    if (total > MAX_BUFFER_BYTES) return SizeParse::TooLarge;
    if (total < PAGE_BYTES) return SizeParse::TooSmall;
    // The remainder test catches what the division dropped: "4.0001K" gives a total of 4096, a
    // whole page, but is not exactly that size.
    if (part % scale != 0 || total % PAGE_BYTES != 0) return SizeParse::NotWholePages;
    bytes = total;
    return SizeParse::Ok;
}

// Tries the largest unit first and moves down until the division is exact, so 1.5 GiB becomes
// "1536M".
std::string sizeText(std::uint64_t bytes) {
    if (bytes != 0 && bytes % GIB == 0) return std::to_string(bytes / GIB) + "G";
    if (bytes != 0 && bytes % MIB == 0) return std::to_string(bytes / MIB) + "M";
    if (bytes % KIB == 0) return std::to_string(bytes / KIB) + "K";
    return std::to_string(bytes);
}

std::int64_t passBudgetForBytes(std::uint64_t bytes) {
    const std::uint64_t cycleBytes = static_cast<std::uint64_t>(PASS_BUDGET_MB) * MIB;
    // 64 KiB gives 160000 passes. 16 GiB gives 0, which the return raises to 1.
    const std::uint64_t passes = bytes ? cycleBytes / bytes : cycleBytes;
    return passes ? static_cast<std::int64_t>(passes) : 1;
}
