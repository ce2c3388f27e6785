// The figures as records for programs: JSON Lines, one object a line (a run
// record first, then per selection its cycles and its summary), and csv rows. Plain
// digits whatever the locale; every unit is named in the field's name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/cli/run_plan.h"
#include "console/report/cycle_report.h"
#include "console/sys/machine_facts.h"
#include "console/run/selection.h"
#include "engine/cycle_tally.h"
#include "engine/platform/pages.h"

// What a run record says of the run besides the machine.
struct RunHeader {
    std::string program;
    std::string kernel;        // that runs: "words", "stream"; "chase" for latency
    std::string kernelAsked;   // as --kernel said: "auto" when a trial chose
    std::string instructions;  // what the kernel runs, where one is known
    std::vector<int> threadCounts{1};
    std::vector<PageChoice> pages{PageChoice::System};  // as --pages asked
};

std::string jsonRunRecord(const RunHeader& run, const MachineFacts& facts);
// `team`: each thread's figure; empty for the dialog's measurement, whose one
// thread's figure is the whole. `nanoseconds`: the cycle on the finer clock,
// which gives bytes_per_second; 0 when only the tally's milliseconds are known.
std::string jsonCycleRecord(const Selection& selection, int cycle, const CycleTally& tally,
                            const TeamFigures& team = {}, std::uint64_t nanoseconds = 0);
// `threadMedians`: each thread's median GB / sec.; with two or more, the
// slowest and the fastest are part of the record.
std::string jsonSummaryRecord(const Selection& selection, const CycleStats& stats,
                              const std::vector<double>& threadMedians = {});
std::string csvRecord(const Selection& selection, int cycle, const CycleTally& tally,
                      std::uint64_t nanoseconds = 0);

// The same for a selection of the catalogue.
std::string jsonCycleRecord(int testIndex, int sizeIndex, int cycle, const CycleTally& tally);
std::string jsonSummaryRecord(int testIndex, int sizeIndex, const CycleStats& stats);
std::string csvRecord(int testIndex, int sizeIndex, int cycle, const CycleTally& tally);

std::string csvHeader();

// A cycle as text: the dialog's result line, then what differs from the dialog.
std::string cycleLine(const Selection& selection, int cycle, const CycleTally& tally);

// The GB / sec. figure of the dialog's result line for the tally, "10.00";
// empty when the line shows no number there.
std::string dialogGigabytes(const CycleTally& tally);

// Text as a json string: quoted, with quotes, backslashes and control bytes
// escaped, UTF-8 kept, and bytes that are not UTF-8 replaced, so that any
// text gives valid json.
std::string jsonString(const std::string& text);
