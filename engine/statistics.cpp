/*
 * Sorts measured figures and reads the extremes off the ends and the median off the middle;
 * statsOf and spreadOf sort their own copies, medianOf the caller's array.
 */
#include "engine/statistics.h"

#include <algorithm>

CycleStats statsOf(std::vector<double> figures) {
    CycleStats stats;
    stats.cycles = static_cast<int>(figures.size());
    if (figures.empty()) return stats;
    std::sort(figures.begin(), figures.end());
    const std::size_t mid = figures.size() / 2;
    stats.minimum = figures.front();
    stats.maximum = figures.back();
    // For 1, 2, 4, 8 this gives (2 + 4) / 2 = 3, where medianOf picks index 1, the 2.
    stats.median = figures.size() % 2 ? figures[mid] : (figures[mid - 1] + figures[mid]) / 2;
    return stats;
}

double relativeRange(const CycleStats& stats) {
    // A median of zero or less gives -1 too, as it cannot serve as a divisor.
    if (stats.cycles < 2 || stats.median <= 0) return -1;
    return (stats.maximum - stats.minimum) / stats.median;
}

double medianOf(double* values, int count) {
    if (count <= 0) return 0;
    std::sort(values, values + count);
    return values[(count - 1) / 2];
}

Spread spreadOf(std::vector<double> figures) {
    Spread spread;
    if (figures.empty()) return spread;
    spread.median = medianOf(figures.data(), static_cast<int>(figures.size()));
    spread.low = figures.front();  // sorted by medianOf
    spread.high = figures.back();
    return spread;
}
