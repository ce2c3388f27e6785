#include "console_panel.h"

#include "cycle_report.h"
#include "interrupt.h"
#include "measurement_worker.h"

ConsolePanel::ConsolePanel(int testIndex, int sizeIndex, int cycleLimit, OutputFormat format,
                           const std::string& programName, ConsoleOutput& output)
    : testIndex_(testIndex), sizeIndex_(sizeIndex), cycleLimit_(cycleLimit), format_(format),
      programName_(programName), output_(output),
      label_(testLabelFor(testKindAt(testIndex).text)) {}

std::string ConsolePanel::testText() { return testKindAt(testIndex_).text; }

void ConsolePanel::cycleMeasured(const CycleTally& tally, int cycleCount) {
    pending_ = tally;
    pendingCycle_ = cycleCount;
}

void ConsolePanel::setResultText(const std::string& text) {
    if (pendingCycle_ == 0) {
        // Not a cycle's line: the loop telling why it cannot measure.
        output_.err(programName_ + ": " + text);
        return;
    }
    const int cycle = pendingCycle_;
    pendingCycle_ = 0;
    // The cycle that was running when Ctrl+C came is not shown: the user asked
    // for the output to stop.
    if (interruptRequested()) return;

    switch (format_) {
    case OutputFormat::Text: output_.out(label_ + text); break;
    case OutputFormat::Json: output_.out(jsonRecord(testIndex_, sizeIndex_, cycle, pending_)); break;
    case OutputFormat::Csv: output_.out(csvRecord(testIndex_, sizeIndex_, cycle, pending_)); break;
    }
    gigabytes_.push_back(gigabytesPerSecond(pending_));
    if (cycleLimit_ > 0 && static_cast<int>(gigabytes_.size()) >= cycleLimit_) runFlag = 0;
}

void ConsolePanel::buffersUnavailable(int) {
    buffersFailed_ = true;
    runFlag = 0;
}
