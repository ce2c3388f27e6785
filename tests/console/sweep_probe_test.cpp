// The sweep's probe on a fake team machine: buffers obtained as the sizes
// grow, a few sizes ahead, and a size beyond the memory the system has
// available refused before anything is obtained for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "console/sweep/sweep_sizes.h"
#include "console/sweep/sweep_system_probe.h"
#include "tests/engine/team_fakes.h"

namespace {

constexpr std::uint64_t KIB = 1024, MIB = 1024 * KIB;

std::uint64_t availableBytes = 0;  // what the fake system says it has; 0: it does not say
std::uint64_t available() { return availableBytes; }

const PassKernel& words() {
    const PassKernel* kernel = nullptr;
    findKernel("words", FEATURE_NONE, kernel);
    return *kernel;
}

class SweepProbeTest : public ::testing::Test {
protected:
    void SetUp() override { availableBytes = 0; }

    // Measures the series at each size until one is not measured.
    std::vector<PointOutcome> measureAll(const SweepSeries& series,
                                         const std::vector<std::uint64_t>& sizes) {
        SystemSweepProbe probe(machine, stop, &words(), 0, available, 1);
        probe.start(series, sizes.back());
        std::vector<PointOutcome> outcomes;
        for (std::uint64_t bytes : sizes) {
            Spread value;
            outcomes.push_back(probe.measure(bytes, value));
            if (outcomes.back() != PointOutcome::Measured) break;
            EXPECT_GT(value.median, 0) << bytes;
            EXPECT_LE(value.low, value.median);
            EXPECT_GE(value.high, value.median);
            EXPECT_GE(held(), bytes) << "every buffer covers the size measured";
        }
        probe.finish();
        return outcomes;
    }

    // The largest block held now.
    std::uint64_t held() {
        const CountingEnvironment::Counts c = machine.counting.counts();
        return c.liveBlocks ? c.liveBytes / c.liveBlocks : 0;
    }

    // Called on each thread of the team as it obtains its buffers.
    void record(std::uint64_t bytes) {
        std::lock_guard<std::mutex> lock(guard);
        obtained.push_back(bytes);
    }

    FakeTeamMachine machine;
    std::atomic<bool> stop{false};
    std::mutex guard;
    std::vector<std::uint64_t> obtained;
};

TEST_F(SweepProbeTest, BuffersGrowWithTheSizesAFewSizesAhead) {
    machine.counting.beforeObtain = [&](std::uint32_t bytes) { record(bytes); };
    const SweepSeries copy{findTest("copy"), PlannedTeam{{-1, -1}}};
    const std::vector<std::uint64_t> sizes = sweepSizes(4 * KIB, 64 * MIB);
    const std::vector<PointOutcome> outcomes = measureAll(copy, sizes);
    EXPECT_EQ(outcomes, std::vector<PointOutcome>(sizes.size(), PointOutcome::Measured));
    // The first point needs no more than eight times its size, and the
    // buffers are obtained anew only a few times over the whole range.
    ASSERT_FALSE(obtained.empty());
    EXPECT_EQ(obtained.front(), 32 * KIB);
    EXPECT_LE(obtained.size(), 2u * 2 * 8) << "two threads, two buffers, at most eight starts";
    EXPECT_EQ(obtained.back(), 64 * MIB) << "never beyond the largest size";
    // Every block came back; at most one team's buffers were held at a time.
    const CountingEnvironment::Counts c = machine.counting.counts();
    EXPECT_EQ(c.liveBlocks, 0u);
    EXPECT_EQ(c.peakBytes, 2u * 2 * 64 * MIB);
}

TEST_F(SweepProbeTest, ASizeBeyondTheAvailableMemoryEndsTheSeriesBeforeAnythingIsObtained) {
    // 10 MiB available: a tenth is kept, so two threads' two buffers may be
    // 2.25 MiB each at most.
    availableBytes = 10 * MIB;
    machine.counting.beforeObtain = [&](std::uint32_t bytes) { record(bytes); };
    const SweepSeries copy{findTest("copy"), PlannedTeam{{-1, -1}}};
    const std::vector<std::uint64_t> sizes = sweepSizes(1 * MIB, 4 * MIB);
    const std::vector<PointOutcome> outcomes = measureAll(copy, sizes);
    ASSERT_FALSE(outcomes.empty());
    EXPECT_EQ(outcomes.back(), PointOutcome::NoRoom);
    for (std::size_t i = 0; i + 1 < outcomes.size(); ++i)
        EXPECT_EQ(outcomes[i], PointOutcome::Measured) << sizes[i];
    EXPECT_LE(sizes[outcomes.size() - 2], 2304 * KIB) << "the last size measured fits";
    EXPECT_GT(sizes[outcomes.size() - 1], 2304 * KIB) << "the refused one does not";
    for (std::uint64_t bytes : obtained) EXPECT_LE(bytes, 2304 * KIB);
}

TEST_F(SweepProbeTest, BuffersTheSystemRefusesEndTheSeriesAsNoMemory) {
    machine.counting.refuse = [](std::uint32_t bytes) { return bytes > 256 * KIB; };
    const SweepSeries fill{findTest("fill"), PlannedTeam{{-1}}};
    const std::vector<PointOutcome> outcomes = measureAll(fill, sweepSizes(64 * KIB, 1 * MIB));
    ASSERT_FALSE(outcomes.empty());
    EXPECT_EQ(outcomes.back(), PointOutcome::NoMemory);
    EXPECT_EQ(outcomes.front(), PointOutcome::Measured);
    EXPECT_EQ(machine.counting.counts().liveBlocks, 0u);
}

// A machine on which the fastest kernel depends on the size a pass covers:
// below twice CACHE one kernel, from there on another, as on real
// processors, whose step lies somewhere near the last level's size. A
// pass costs a nanosecond a byte with the fastest kernel, two with the
// others, and `firstWriteNs` more for each byte of a block that no pass
// wrote before, as a page's first write costs a fault.
class SizedMachine : public FakeTeamMachine {
public:
    static constexpr std::uint64_t CACHE = 1 * MIB;

    std::string inCache, beyond;  // the fastest kernel on each side
    std::uint64_t firstWriteNs = 0;

    void runPass(const TestRow&, const PassKernel& kernel, void* const* buffers,
                 std::size_t bytes) override {
        const std::string& fastest = bytes >= 2 * CACHE ? beyond : inCache;
        std::uint64_t cost = (kernel.name == fastest ? 1 : 2) * bytes;
        std::lock_guard<std::mutex> lock(guard);
        std::size_t& written = writtenBytes[buffers[0]];
        if (bytes > written) cost += firstWriteNs * (bytes - written);
        written = std::max(written, bytes);
        now.fetch_add(cost);
        last = {bytes, kernel.name};
    }

    void release(void* block, std::size_t bytes) override {
        {
            std::lock_guard<std::mutex> lock(guard);
            writtenBytes.erase(block);
        }
        FakeTeamMachine::release(block, bytes);
    }

    // What the latest pass covered, and with which kernel.
    std::pair<std::size_t, std::string> lastPass() {
        std::lock_guard<std::mutex> lock(guard);
        return last;
    }

private:
    std::mutex guard;
    std::map<void*, std::size_t> writtenBytes;
    std::pair<std::size_t, std::string> last;
};

TEST(SweepProbeKernel, AutoRunsEachPointOnTheKernelOfItsOwnSide) {
    // Buffers grow at 64 KiB, 608 KiB and 5.7 MiB: the second lasts from
    // points near the cache's edge to points beyond it. Both kernels are
    // every machine's, and auto tries both on either side.
    SizedMachine machine;
    machine.inCache = "words";
    machine.beyond = "libc";
    std::atomic<bool> stop{false};
    SystemSweepProbe probe(machine, stop, nullptr, SizedMachine::CACHE, nullptr, 1);
    const SweepSeries fill{findTest("fill"), PlannedTeam{{-1}}};
    const std::vector<std::uint64_t> sizes = sweepSizes(64 * KIB, 16 * MIB);
    probe.start(fill, sizes.back());
    for (std::uint64_t bytes : sizes) {
        Spread figure;
        ASSERT_EQ(probe.measure(bytes, figure), PointOutcome::Measured) << bytes;
        // The point's own cycles come last.
        const std::pair<std::size_t, std::string> last = machine.lastPass();
        EXPECT_EQ(last.first, bytes);
        EXPECT_EQ(last.second, bytes >= 2 * SizedMachine::CACHE ? machine.beyond : machine.inCache)
            << bytes;
        // The point's record names its own kernel; the series names all it ran.
        EXPECT_EQ(probe.pointKernel(), last.second) << bytes;
    }
    EXPECT_EQ(probe.kernel(), machine.inCache + ", " + machine.beyond);
    probe.finish();
    expectEveryBlockBack(machine);
}

TEST(SweepProbeBuffers, NoPointPaysForTheFirstWriteOfItsBuffers) {
    // Each first write costs ten times a pass's own: a point whose cycles
    // reached a part of its buffers no pass had written would read low.
    for (const PassKernel* kernel : {&words(), static_cast<const PassKernel*>(nullptr)}) {
        SCOPED_TRACE(kernel ? "words" : "auto");
        SizedMachine machine;
        machine.inCache = machine.beyond = "words";
        machine.firstWriteNs = 10;
        std::atomic<bool> stop{false};
        SystemSweepProbe probe(machine, stop, kernel, SizedMachine::CACHE, nullptr, 1);
        for (const char* test : {"fill", "copy"}) {
            const SweepSeries series{findTest(test), PlannedTeam{{-1}}};
            const std::vector<std::uint64_t> sizes = sweepSizes(16 * KIB, 4 * MIB);
            probe.start(series, sizes.back());
            for (std::uint64_t bytes : sizes) {
                Spread figure;
                ASSERT_EQ(probe.measure(bytes, figure), PointOutcome::Measured) << bytes;
                // A byte a nanosecond, as the test counts its bytes.
                EXPECT_DOUBLE_EQ(figure.low, 1e9) << test << " at " << bytes;
            }
            probe.finish();
        }
        expectEveryBlockBack(machine);
    }
}

}  // namespace
