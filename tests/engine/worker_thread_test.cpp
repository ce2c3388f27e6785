// The worker on a real thread, the real clock and real memory.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "engine/measurement_worker.h"
#include "tests/common/catalogue_rows.h"
#include "tests/common/counting_environment.h"
#include "tests/common/result_line.h"

namespace {

constexpr int ONE = sizeRow(1);
constexpr int TEN = sizeRow(10);
constexpr int HUNDRED = sizeRow(100);
constexpr int COPY = firstTestRowWith(Kernel::Copy);
constexpr int FILL = testRow("Fill Memory");

class ThreadPanel : public BenchPanel {
public:
    int sizeIndex() override { return ONE; }  // cycles end by time
    int testIndex() override { return test; }
    std::string testText() override { return TEST_KINDS[test].text; }
    void setTestLabel(const std::string&) override {}
    void setResultText(const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(text);
        if (lines.size() >= stopAfter) stopWorker();
    }
    bool pauseChecked() override { return false; }

    int test = COPY;
    std::size_t stopAfter = 2;
    std::mutex mutex;
    std::vector<std::string> lines;
};

TEST(WorkerThread, MeasuresOnItsOwnThreadAndEndsWhenAsked) {
    ThreadPanel panel;
    ASSERT_TRUE(startWorker(panel));
    ASSERT_TRUE(waitForWorkerEnd(20000)) << "two cycles of about a second took over 20 s";

    std::lock_guard<std::mutex> lock(panel.mutex);
    ASSERT_EQ(panel.lines.size(), 2u);
    for (std::size_t i = 0; i < panel.lines.size(); ++i) {
        const auto line = parseResultLineOfAnyLocale(panel.lines[i]);
        ASSERT_TRUE(line) << panel.lines[i];
        EXPECT_EQ(line->loop, static_cast<int>(i + 1));
    }
}

TEST(WorkerThread, TheThreadProcedureEndsWithItsExitCode) {
    ThreadPanel panel;
    panel.test = FILL;
    panel.stopAfter = 1;
    runFlag = 1;
    // The path startWorker's thread takes: counted as running until it returns.
    auto* start = new WorkerStart(panel, systemEnvironment());
    EXPECT_FALSE(waitForWorkerEnd(0));
    EXPECT_EQ(workerThreadProc(start), WORKER_EXIT_CODE);
    EXPECT_TRUE(waitForWorkerEnd(0));
    EXPECT_EQ(panel.lines.size(), 1u);
}

// Walks through the states a user can bring about, one per result line:
// other sizes, a size whose buffers cannot all be had, another test, Pause.
class TouringPanel : public BenchPanel {
public:
    int sizeIndex() override { return size; }
    int testIndex() override { return test; }
    std::string testText() override { return TEST_KINDS[test].text; }
    void setTestLabel(const std::string&) override {}
    void setResultText(const std::string& text) override {
        lines.push_back(text);
        switch (lines.size()) {
        case 1: size = TEN; break;               // 1 MB -> 10 MB
        case 2: size = HUNDRED; break;           // -> 100 MB, refused below
        case 3: size = ONE, test = FILL; break;  // "Not enough memory": 1 MB fill
        case 4: pause = true; break;
        default: stopWorker(); break;  // "Pause"
        }
    }
    bool pauseChecked() override { return pause; }

    std::atomic<int> size{ONE};
    std::atomic<int> test{COPY};
    std::atomic<bool> pause{false};
    std::vector<std::string> lines;  // the worker's alone until it has ended
};

TEST(WorkerThread, GivesBackEveryBufferOfRealMemoryWhateverTheUserDid) {
    CountingEnvironment machine(systemEnvironment());
    int hundredMbAsked = 0;
    machine.refuse = [&](std::uint32_t bytes) {  // the 100 MB source only
        return bytes == bufferBytesFor(100) && ++hundredMbAsked == 2;
    };
    TouringPanel panel;
    ASSERT_TRUE(startWorker(panel, machine));
    ASSERT_TRUE(waitForWorkerEnd(30000)) << "the tour did not end within 30 s";

    ASSERT_EQ(panel.lines.size(), 5u);
    EXPECT_EQ(panel.lines[2], "Not enough memory for 2 x 100 Mega Byte");
    EXPECT_EQ(panel.lines[4], "Pause");
    const CountingEnvironment::Counts counts = machine.counts();
    EXPECT_EQ(counts.obtains, 2 + 2 + 1 + 2);
    EXPECT_EQ(counts.refusals, 1);
    EXPECT_EQ(counts.releases, counts.obtains);
    EXPECT_EQ(counts.strayReleases, 0);
    EXPECT_EQ(counts.liveBlocks, 0u);
    // The lone 100 MB destination: the 10 MB pair had gone before it came.
    EXPECT_EQ(counts.peakBytes, bufferBytesFor(100));
}

// Touching a new block looks at the stop request: a stop that comes then
// ends the loop with nothing kept, and it is not taken for a shortage.
TEST(WorkerThread, StopWhileABlockIsBeingMadeReadyEndsTheLoopWithNothingKept) {
    CountingEnvironment machine(systemEnvironment());
    std::atomic<int> flag{1};
    machine.beforeObtain = [&](std::uint32_t) { flag = 0; };
    ThreadPanel panel;
    runMeasurementLoop(panel, machine, flag);

    const CountingEnvironment::Counts counts = machine.counts();
    EXPECT_EQ(counts.obtains, 0);
    EXPECT_EQ(counts.refusals, 1);
    EXPECT_EQ(counts.liveBlocks, 0u);
    EXPECT_TRUE(panel.lines.empty());
}

}  // namespace
