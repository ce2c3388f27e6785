// The measurement loop against a panel whose lists and Pause box change at
// random moments: before it answers any call, during passes and during
// sleeps; and a machine that now and then has no memory. After every line
// what must hold whatever the timing: the label names the test whose kernel
// produced the line, the count is 1 after an allocation and one more
// otherwise, and at most one buffer pair is ever held. Fixed seeds and the
// fake clock make every run repeatable.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/measurement_worker.h"
#include "tests/common/result_line.h"
#include "tests/common/counting_environment.h"
#include "tests/engine/worker_fakes.h"

namespace {

constexpr unsigned SEEDS = 300;
constexpr int LINES_PER_RUN = 30;
constexpr long CALL_LIMIT = 200000;  // a loop that never stops fails instead of hanging

// The test whose label this is, or -2 when it names none.
int testNamedBy(const std::string& label) {
    for (int i = 0; i < TEST_COUNT; ++i)
        if (label == testLabelFor(TEST_KINDS[i].text)) return i;
    return -2;
}

// The cycle number of a result line; -1 for any other text.
int cycleNumberOf(const std::string& line) {
    const int loop = loopOf(line);
    return loop > 0 ? loop : -1;
}

class ModelRun : public BenchPanel {
public:
    explicit ModelRun(unsigned seed) : random(seed), counting(machine) {
        const std::uint32_t paces[] = {7, 60, 130, 260, 450};
        machine.msPerPass = paces[pick(0, 4)];
        size = pick(-1, SIZE_COUNT - 1);
        machine.afterPass = [this] { shift(); };
        machine.afterSleep = [this] { shift(); };
        counting.refuse = [this](std::uint32_t) { return chance(20); };
        counting.beforeObtain = [this](std::uint32_t) {
            EXPECT_LE(counting.counts().liveBlocks, 1u) << "a second pair is being obtained";
        };
        counting.beforePass = [this](Kernel kernel, std::uint32_t bytes) {
            running.push_back({kernel, bytes});
        };
    }

    void run() {
        runMeasurementLoop(*this, counting, flag);
        const CountingEnvironment::Counts counts = counting.counts();
        EXPECT_EQ(counts.liveBlocks, 0u) << "buffers left behind";
        EXPECT_EQ(counts.strayReleases, 0);
        if (!testing::Test::HasFailure()) {
            EXPECT_GE(lines, LINES_PER_RUN) << "the loop stopped before it was asked to";
        }
    }

    int sizeIndex() override {
        called();
        return size;
    }
    int testIndex() override {
        called();
        return test;
    }
    std::string testText() override {
        called();
        return test >= 0 && test < TEST_COUNT ? TEST_KINDS[test].text : "";
    }
    void setTestLabel(const std::string& text) override {
        called();
        label = text;
    }
    void setResultText(const std::string& text) override {
        called();
        check(text);
    }
    bool pauseChecked() override {
        called();
        return pause;
    }
    void cycleMeasured(const CycleTally&, int cycleCount) override {
        called();
        measuredCount = cycleCount;
    }
    void buffersUnavailable(int) override { called(); }

private:
    // Every panel call ends the run of passes before it and may find the
    // selections changed just before it is answered.
    void called() {
        if (!running.empty()) lastCycle.swap(running);
        running.clear();
        shift();
    }

    void shift() {
        if (++calls > CALL_LIMIT && flag != 0) {
            ADD_FAILURE() << "the loop does not stop";
            flag = 0;
        }
        if (chance(8)) test = pick(-1, TEST_COUNT - 1);
        if (chance(12)) size = pick(-1, SIZE_COUNT - 1);
        if (chance(15)) pause = !pause;
        if (lines >= LINES_PER_RUN && chance(4)) flag = 0;
    }

    void check(const std::string& text) {
        if (text == "Pause") return;
        if (text.rfind("Not enough memory", 0) == 0) {
            EXPECT_EQ(counting.counts().liveBlocks, 0u) << "a half pair is kept";
            return;
        }
        ASSERT_FALSE(lastCycle.empty()) << "a line without a cycle: " << text;
        const Pass first = lastCycle.front();
        for (const Pass& pass : lastCycle) {
            ASSERT_EQ(pass.kernel, first.kernel) << "one cycle ran two kernels";
            ASSERT_EQ(pass.bytes, first.bytes) << "one cycle ran on two sizes";
        }
        const int named = testNamedBy(label);
        ASSERT_GE(named, 0) << "the label \"" << label << "\" names no test";
        EXPECT_EQ(TEST_KINDS[named].kernel, first.kernel)
            << "line " << lines << " was measured by another kernel than \"" << label
            << "\" names: " << text;

        const int obtains = counting.counts().obtains;
        const int count = cycleNumberOf(text);
        EXPECT_EQ(count, measuredCount);
        if (obtains != obtainsAtLastLine)
            EXPECT_EQ(count, 1) << "first line after an allocation: " << text;
        else
            EXPECT_EQ(count, lastCount + 1) << "line on the same buffers: " << text;
        obtainsAtLastLine = obtains;
        lastCount = count;
        lastCycle.clear();
        ++lines;
        if (testing::Test::HasFailure()) flag = 0;  // one broken story is enough to read
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    bool chance(int oneIn) { return pick(1, oneIn) == 1; }

    struct Pass {
        Kernel kernel;
        std::uint32_t bytes;
    };

    std::mt19937 random;
    FakeEnvironment machine;
    CountingEnvironment counting;
    std::atomic<int> flag{1};

    int size = DEFAULT_SIZE_INDEX;
    int test = DEFAULT_TEST_INDEX;
    bool pause = false;
    std::string label =
        testLabelFor(TEST_KINDS[DEFAULT_TEST_INDEX].text);  // as the template has it

    std::vector<Pass> running;    // passes since the last panel call
    std::vector<Pass> lastCycle;  // the last run of passes that ended in a panel call
    long calls = 0;
    int lines = 0;
    int measuredCount = -1;
    int obtainsAtLastLine = 0;
    int lastCount = 0;
};

TEST(WorkerModel, LabelCountAndBuffersHoldWhateverTheTiming) {
    for (unsigned seed = 1; seed <= SEEDS && !testing::Test::HasFailure(); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ModelRun(seed).run();
    }
}

}  // namespace
