// The figures of measured cycles as json and csv records, per-selection
// summaries and the median table of a run over every selection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/cycle_tally.h"
#include "engine/measurement_worker.h"  // the figures, computed as the result line does

// One cycle as a json object on one line / as a csv row; plain digits.
std::string jsonRecord(int testIndex, int sizeIndex, int cycle, const CycleTally& tally);
std::string csvHeader();
std::string csvRecord(int testIndex, int sizeIndex, int cycle, const CycleTally& tally);

struct CycleStats {
    int cycles = 0;
    double minimum = 0;
    double median = 0;  // the mean of the two middle values for an even count
    double maximum = 0;
};

CycleStats statsOf(std::vector<double> gigabytes);

// "Summary: Fill Memory on 100 Mega Byte, 3 cycles: min 6.02, median 6.11, max 6.20 GB / sec."
std::string summaryLine(int testIndex, int sizeIndex, const CycleStats& stats);

// Medians in GB / sec., tests as rows and sizes as columns; a selection that
// measured nothing shows "-". Index [test][size]; empty vectors count as none.
using MedianTable = std::vector<std::vector<std::vector<double>>>;
MedianTable emptyMedianTable();
std::vector<std::string> medianTableLines(const MedianTable& samples, int cyclesEach);

// Two decimals with a point, whatever the locale, like the result line.
std::string twoDecimals(double value);
