// The worker on a real thread, the real clock and real memory.
#include <gtest/gtest.h>

#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "measurement_worker.h"

namespace {

class ThreadPanel : public BenchPanel {
public:
    int sizeIndex() override { return 0; }  // 1 MB: cycles end by time
    int testIndex() override { return test; }
    std::string testText() override { return TEST_KINDS[test].text; }
    void setTestLabel(const std::string&) override {}
    void setResultText(const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(text);
        if (lines.size() >= stopAfter) stopWorker();
    }
    bool pauseChecked() override { return false; }

    int test = 2;
    std::size_t stopAfter = 2;
    std::mutex mutex;
    std::vector<std::string> lines;
};

TEST(WorkerThread, measuresOnItsOwnThreadAndEndsWhenAsked) {
    ThreadPanel panel;
    ASSERT_TRUE(startWorker(panel));
    ASSERT_TRUE(waitForWorkerEnd(20000));  // two cycles of about a second

    std::lock_guard<std::mutex> lock(panel.mutex);
    ASSERT_EQ(panel.lines.size(), 2u);
    const std::regex line(R"(\d+\.\d\d GB / sec\. \([0-9,.' ]+ Byte / sec\. \)  / measuring loop:(\d))");
    for (std::size_t i = 0; i < panel.lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(panel.lines[i], m, line)) << panel.lines[i];
        EXPECT_EQ(m[1], std::to_string(i + 1));
    }
}

TEST(WorkerThread, theThreadProcedureEndsWithItsExitCode) {
    ThreadPanel panel;
    panel.test = 0;
    panel.stopAfter = 1;
    runFlag = 1;
    EXPECT_EQ(workerThreadProc(&panel), WORKER_EXIT_CODE);
    EXPECT_EQ(panel.lines.size(), 1u);
}

}  // namespace
