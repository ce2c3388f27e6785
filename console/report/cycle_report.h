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

// What a team's figures need to be read right, beside each thread's median.
struct TeamSpread {
    std::vector<double> medians;  // GB / sec., each thread's, in the team's order
    std::vector<int> cpus;        // where each thread ran; -1 when not bound
    double teamMedian = 0;        // GB / sec. of all threads together
    double lagMs = 0;    // the median over the cycles of the last thread's end after the first's
    int cores = 0;       // the cores the process may use; 0 unknown
    std::string others;  // what else was seen running, as the noise note says it; "" none
};

// Threads this far apart (of the fastest's figure) get a word on why.
constexpr double THREADS_APART = 0.25;

// Notes for standard error: which thread was slowest and why it may have
// been, when the threads are THREADS_APART or more apart; and, when all
// threads together show less than the fastest alone, how that comes about.
// Empty when there is nothing to explain.
std::vector<std::string> teamSpreadNotes(const TeamSpread& team);

// Medians in GB / sec., tests as rows and sizes as columns; a selection that
// measured nothing shows "-". Index [test][size]; empty vectors count as none.
// A test that runs the kernel of an earlier one has no row of its own, only
// a line saying so, as the run measures that kernel once.
using MedianTable = std::vector<std::vector<std::vector<double>>>;
MedianTable emptyMedianTable();
std::vector<std::string> medianTableLines(const MedianTable& samples, int cyclesEach);

// Two decimals with a point, whatever the locale, like the result line.
std::string twoDecimals(double value);

// `decimals` places with a point, whatever the locale, rounded from the
// value times the scale; "-" for no figure (not finite, below 0 or past 10^15).
std::string fixedOrDash(double value, int decimals);
