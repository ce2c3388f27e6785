// The measurement loop's front end on a terminal: a fixed selection, one
// printed line per cycle, and the figures kept for the summary.
#pragma once

#include <string>
#include <vector>

#include "console/run/fine_timed_environment.h"
#include "engine/bench_panel.h"
#include "console/report/reporter.h"
#include "console/sys/console_output.h"

class ConsolePanel : public BenchPanel {
public:
    // cycleLimit 0: no limit. The panel ends the loop through consoleRunFlag() once it
    // has printed cycleLimit lines, or when the buffers cannot be obtained.
    // Errors go to `output` directly; cycles through the reporter, each with
    // its time on the finer clock of `timed`, the machine the loop runs on.
    ConsolePanel(int testIndex, int sizeIndex, int cycleLimit, Reporter& reporter,
                 const std::string& programName, ConsoleOutput& output,
                 FineTimedEnvironment& timed);

    int sizeIndex() override { return selectedSize; }
    int testIndex() override { return selectedTest; }
    std::string testText() override;
    void setTestLabel(const std::string& text) override { label = text; }
    void setResultText(const std::string& text) override;
    bool pauseChecked() override { return false; }
    void cycleMeasured(const CycleTally& tally, int cycleCount) override;
    void buffersUnavailable(int sizeIndex) override;

    const std::vector<double>& gigabytes() const { return samples; }
    bool buffersFailed() const { return noBuffers; }

private:
    int selectedTest;
    int selectedSize;
    int cycleLimit;
    Reporter& reporter;
    Selection selection;
    std::string programName;
    ConsoleOutput& output;
    std::string label;
    FineTimedEnvironment& timed;
    CycleTally pending;
    std::uint64_t pendingNs = 0;
    int pendingCycle = 0;  // > 0 while a measured cycle waits for its line
    std::vector<double> samples;
    bool noBuffers = false;
};
