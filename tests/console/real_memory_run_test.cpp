// The whole tool on the real clock and real memory, behind a counting
// machine: every run, however it ends, gives back every buffer it took.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/counting_environment.h"
#include "engine/catalogue.h"
#include "console/sys/interrupt.h"
#include "engine/measurement_worker.h"
#include "tests/console/tool_run_fixture.h"

namespace {

// Real memory, counted.
class CountedSystem : public CountingEnvironment {
public:
    CountedSystem() : CountingEnvironment(systemEnvironment()) {}
};

class RealMemoryRun : public ToolRunTest<CountedSystem> {
protected:
    void SetUp() override {
        ToolRunTest::SetUp();
        checkResults = true;
        facts.caches.clear();
    }

    void expectEverythingBack(int pairs, std::uint64_t largestPairBytes) {
        const CountingEnvironment::Counts counts = machine.counts();
        EXPECT_EQ(counts.obtains, 2 * pairs);
        EXPECT_EQ(counts.releases, counts.obtains);
        EXPECT_EQ(counts.strayReleases, 0);
        EXPECT_EQ(counts.liveBlocks, 0u);
        EXPECT_EQ(counts.peakBytes, largestPairBytes);
    }
};

TEST_F(RealMemoryRun, CyclesToTheirEnd) {
    EXPECT_EQ(run({"--test", "copy", "--size", "10", "--cycles", "2"}), 0);
    EXPECT_EQ(output.outLines.size(), 4u);  // and the figure in STREAM's counting
    expectEverythingBack(1, 2ull * bufferBytesFor(10));
}

TEST_F(RealMemoryRun, EverySelectionThenCtrlCInTheMiddleOfOne) {
    machine.refuse = [](std::uint32_t bytes) { return bytes >= bufferBytesFor(100); };
    machine.beforePass = [](Kernel kernel, std::uint32_t bytes) {
        if (kernel == Kernel::Zero && bytes == bufferBytesFor(10)) requestInterrupt();
    };
    EXPECT_EQ(run({"--all", "--cycles", "1"}), EXIT_INTERRUPTED);
    // Fill on 1 and 10 MB, nothing on 100 and 1000 MB, Zero on 1 MB, and
    // Zero on 10 MB cut short.
    EXPECT_EQ(machine.counts().refusals, 2);
    expectEverythingBack(4, 2ull * bufferBytesFor(10));
}

}  // namespace
