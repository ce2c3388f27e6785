/*
 * Builds the rising list of sizes from powers of two, rounded to whole pages.
 */
#include "console/sweep/sweep_sizes.h"

#include <cmath>

namespace {

std::uint64_t wholePages(double bytes) {
    const double pages = std::floor(bytes / SWEEP_PAGE_BYTES + 0.5);
    return pages < 1 ? SWEEP_PAGE_BYTES : static_cast<std::uint64_t>(pages) * SWEEP_PAGE_BYTES;
}

}  // namespace

std::vector<std::uint64_t> sweepSizes(std::uint64_t from, std::uint64_t to) {
    std::vector<std::uint64_t> sizes;
    // A start of 0 would stay at one page for every k and never reach a larger end.
    if (from == 0 || from > to) return sizes;
    const std::uint64_t last = wholePages(static_cast<double>(to));
    for (int k = 0;; ++k) {
        // From 4096 to 16384 this gives 4096, 8192, 12288, 16384; repeats are dropped.
        const double exact = static_cast<double>(from) *
                             std::exp2(static_cast<double>(k) / SWEEP_POINTS_PER_DOUBLING);
        const std::uint64_t size = wholePages(exact);
        if (size >= last) break;
        if (sizes.empty() || sizes.back() != size) sizes.push_back(size);
    }
    sizes.push_back(last);
    return sizes;
}
