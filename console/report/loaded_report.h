// What a loaded-latency run reports, in the plan's one format: for people a
// heading per mix, the figures measured alone and a table row a step; for
// programs json records ("record":"loaded", one a step, after the run
// record) or csv rows. GB here are 10^9 bytes, read and written.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "console/cli/run_plan.h"
#include "console/report/records.h"
#include "console/sys/console_output.h"
#include "console/sys/machine_facts.h"
#include "engine/loaded_run.h"

// One mix's run as it is reported: who ran where, and its figures.
struct LoadedSeries {
    const TestRow* mix = nullptr;
    std::string kernel;
    bool kernelChosen = false;  // by the trial of --kernel auto
    int loadThreads = 0;
    int chaseCpu = -1;
    std::uint64_t bytes = 0;  // of the chase's buffer and of each load buffer
    LoadedBaseline alone;
    std::vector<LoadedStep> steps;
};

class LoadedReporter {
public:
    explicit LoadedReporter(ConsoleOutput& sink) : output(sink) {}
    virtual ~LoadedReporter() = default;

    // `pauseNs`: what one pause iteration took.
    virtual void runStarts(const RunHeader& run, const MachineFacts& facts, double pauseNs) = 0;
    // Once the mix's chase and load have been measured alone.
    virtual void seriesStarts(const LoadedSeries& series) = 0;
    virtual bool step(const LoadedSeries& series, const LoadedStep& step) = 0;
    // Lines for people.
    virtual void lines(const std::vector<std::string>& text) = 0;

protected:
    ConsoleOutput& output;
};

std::unique_ptr<LoadedReporter> makeLoadedReporter(OutputFormat format, ConsoleOutput& output);

// "Read Memory loaded by 14 threads, 100 MiB each, kernel words; the chase on CPU 0"
std::string loadedHeading(const LoadedSeries& series);
// "Alone: latency 128.4 ns (127.9-129.0), Read Memory at 45.21 GB/s read and written"
std::string loadedAloneLine(const LoadedSeries& series);
std::string loadedTableHeader();
std::string loadedRow(const LoadedStep& step);
// At the end: the step nearest the peak and the last, against the figures alone.
std::vector<std::string> loadedSummaryLines(const LoadedSeries& series);

std::string jsonLoadedRecord(const LoadedSeries& series, const LoadedStep& step);
std::string csvLoadedHeader();
std::string csvLoadedRecord(const LoadedSeries& series, const LoadedStep& step);

// 10^9 bytes a second.
constexpr double LOADED_GB = 1e9;
