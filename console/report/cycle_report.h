// What the figures of a selection's cycles sum up to: its summary line, and
// the median table of a run over every selection.
#pragma once

#include <string>
#include <vector>

#include "engine/statistics.h"
#include "engine/test_table.h"

// What GB means in every figure of the tool.
constexpr const char* GB_NOTE = "(GB = 1,048,576,000 bytes)";

// "Summary: Fill Memory on 100 Mega Byte, 3 cycles: min 6.02, median 6.11,
// max 6.20 GB / sec. (GB = 1,048,576,000 bytes)"
std::string summaryLine(int testIndex, int sizeIndex, const CycleStats& stats);
std::string summaryLine(const std::string& testText, const std::string& sizeLabel,
                        const CycleStats& stats);

// The figure as STREAM counts it, from one of ours in GB / sec.: bytes read
// and written, MB = 10^6 bytes, per second.
double streamMegabytesPerSecond(const TestRow& test, double gigabytesPerSecond);

// "Triad: 41,230.5 MB/s in STREAM's counting (bytes read and written, MB =
// 10^6 bytes, the best of 3 cycles)", from the fastest cycle as STREAM
// reports its best time. Empty for a test STREAM has no kernel for, or
// when no cycle completed.
std::string streamCountingLine(const TestRow& test, const CycleStats& stats);

// How far a team's threads were apart, from each thread's median GB / sec.:
// "Threads: 16, slowest 2.31, fastest 2.52 GB / sec. each, 8.3 % apart".
// Empty for fewer than two threads.
std::string threadSpreadLine(const std::vector<double>& threadMedians);

// Medians in GB / sec., tests as rows and sizes as columns; a selection that
// measured nothing shows "-". Index [test][size]; empty vectors count as none.
// A test that runs the kernel of an earlier one has no row of its own, only
// a line saying so, as the run measures that kernel once.
using MedianTable = std::vector<std::vector<std::vector<double>>>;
MedianTable emptyMedianTable();
std::vector<std::string> medianTableLines(const MedianTable& samples, int cyclesEach);

// Two decimals with a point, whatever the locale, like the result line.
std::string twoDecimals(double value);
