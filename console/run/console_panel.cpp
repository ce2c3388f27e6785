#include "console/run/console_panel.h"

#include "console/report/records.h"
#include "console/sys/interrupt.h"
#include "engine/result_line.h"

ConsolePanel::ConsolePanel(int test, int size, int limit, OutputFormat recordFormat,
                           const std::string& program, ConsoleOutput& sink)
    : selectedTest(test),
      selectedSize(size),
      cycleLimit(limit),
      format(recordFormat),
      programName(program),
      output(sink),
      label(testLabelFor(testKindAt(test).text)) {}

std::string ConsolePanel::testText() { return testKindAt(selectedTest).text; }

void ConsolePanel::cycleMeasured(const CycleTally& tally, int cycleCount) {
    pending = tally;
    pendingCycle = cycleCount;
}

void ConsolePanel::setResultText(const std::string& text) {
    if (pendingCycle == 0) {
        // Not a cycle's line: the loop telling why it cannot measure, unless
        // it was stopped on the way.
        if (!interruptRequested()) output.err(programName + ": " + text);
        return;
    }
    const int cycle = pendingCycle;
    pendingCycle = 0;
    // The cycle that was running when Ctrl+C came is not shown: the user asked
    // for the output to stop.
    if (interruptRequested()) return;

    bool written = false;
    switch (format) {
    case OutputFormat::Text: written = output.out(label + text); break;
    case OutputFormat::Json:
        written = output.out(jsonCycleRecord(selectedTest, selectedSize, cycle, pending));
        break;
    case OutputFormat::Csv:
        written = output.out(csvRecord(selectedTest, selectedSize, cycle, pending));
        break;
    }
    // The summary counts only the lines a reader got; a line that cannot be
    // written ends the run.
    if (!written) {
        consoleRunFlag() = 0;
        return;
    }
    samples.push_back(gigabytesPerSecond(pending));
    if (cycleLimit > 0 && static_cast<int>(samples.size()) >= cycleLimit) consoleRunFlag() = 0;
}

void ConsolePanel::buffersUnavailable(int) {
    noBuffers = true;
    consoleRunFlag() = 0;
}
