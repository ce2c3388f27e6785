// The measurement loop's front end on a terminal: a fixed selection, one
// printed line per cycle, and the figures kept for the summary.
#pragma once

#include <string>
#include <vector>

#include "bench_panel.h"
#include "cli_options.h"
#include "console_output.h"

class ConsolePanel : public BenchPanel {
public:
    // cycleLimit 0: no limit. The panel ends the loop through runFlag once it
    // has printed cycleLimit lines, or when the buffers cannot be obtained.
    ConsolePanel(int testIndex, int sizeIndex, int cycleLimit, OutputFormat format,
                 const std::string& programName, ConsoleOutput& output);

    int sizeIndex() override { return sizeIndex_; }
    int testIndex() override { return testIndex_; }
    std::string testText() override;
    void setTestLabel(const std::string& text) override { label_ = text; }
    void setResultText(const std::string& text) override;
    bool pauseChecked() override { return false; }
    void cycleMeasured(const CycleTally& tally, int cycleCount) override;
    void buffersUnavailable(int sizeIndex) override;

    const std::vector<double>& gigabytes() const { return gigabytes_; }
    bool buffersFailed() const { return buffersFailed_; }

private:
    int testIndex_;
    int sizeIndex_;
    int cycleLimit_;
    OutputFormat format_;
    std::string programName_;
    ConsoleOutput& output_;
    std::string label_;
    CycleTally pending_;
    int pendingCycle_ = 0;  // > 0 while a measured cycle waits for its line
    std::vector<double> gigabytes_;
    bool buffersFailed_ = false;
};
