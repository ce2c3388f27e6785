#include "console/run/console_panel.h"

#include "console/sys/interrupt.h"
#include "engine/result_line.h"

ConsolePanel::ConsolePanel(int test, int size, int limit, Reporter& records,
                           const std::string& program, ConsoleOutput& sink,
                           FineTimedEnvironment& machine)
    : selectedTest(test),
      selectedSize(size),
      cycleLimit(limit),
      reporter(records),
      selection(catalogueSelection(test, size)),
      programName(program),
      output(sink),
      label(testLabelFor(testKindAt(test).text)),
      timed(machine) {}

std::string ConsolePanel::testText() { return testKindAt(selectedTest).text; }

void ConsolePanel::cycleMeasured(const CycleTally& tally, int cycleCount) {
    pending = tally;
    pendingNs = timed.takeCycleNs();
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

    const TeamFigures wholeIsTheThread;
    const std::string line = label + text;
    const bool written =
        reporter.cycle({selection, cycle, pending, wholeIsTheThread, line, pendingNs});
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
