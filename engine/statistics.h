// What the figures of repeated cycles sum up to.
#pragma once

#include <vector>

struct CycleStats {
    int cycles = 0;
    double minimum = 0;
    double median = 0;  // the mean of the two middle values for an even count
    double maximum = 0;
};

CycleStats statsOf(std::vector<double> figures);

// How far apart the figures were: their range over their median; -1 for
// fewer than two.
double relativeRange(const CycleStats& stats);

// The median of `count` values, sorting them in place: the lower middle one
// of an even count, a figure that was really measured.
double medianOf(double* values, int count);

// A figure and the range of the measurements behind it.
struct Spread {
    double median = 0;  // as medianOf
    double low = 0;
    double high = 0;
};

Spread spreadOf(std::vector<double> figures);
