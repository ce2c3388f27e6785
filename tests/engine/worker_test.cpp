/*
 * Runs the measurement loop against a fake panel and a fake machine, and checks what it showed and
 * which calls it made. Time moves only by passes and sleeps, so pass counts and elapsed times can
 * be stated exactly. A test sets the selections and hooks on its Rig first and then calls
 * runUntilLines, which wraps two of those hooks. During the run the hooks change a selection,
 * refuse memory or clear the stop flag at a chosen moment. The lists recorded by the fakes are
 * compared once the loop has returned.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/measurement_worker.h"
#include "tests/common/case_name.h"
#include "tests/common/catalogue_rows.h"
#include "tests/common/result_line.h"
#include "tests/engine/worker_fakes.h"

namespace {

// Unsigned 32-bit: 1000 * MB is 1,048,576,000 and still fits, but ten times that does not, so
// larger products need a 64-bit factor.
constexpr std::uint32_t MB = 1u << 20;
// These four are rows of the size list, as the panel answers them, not megabytes.
constexpr int ONE = sizeRow(1);
constexpr int TEN = sizeRow(10);
constexpr int HUNDRED = sizeRow(100);
constexpr int THOUSAND = sizeRow(1000);
constexpr Kernel DEFAULT_KERNEL = TEST_KINDS[DEFAULT_TEST_INDEX].kernel;

std::string labelOf(const char* test) { return testLabelFor(TEST_KINDS[testRow(test)].text); }

// The test whose label this is, or -1.
int testNamed(const std::string& label) {
    // The first match wins. The -1 for an unknown label is what the callers' ASSERT_GE catches
    // before using the result as an index.
    for (int i = 0; i < TEST_COUNT; ++i)
        if (label == testLabelFor(TEST_KINDS[i].text)) return i;
    return -1;
}

// One loop run on the fakes; it stops after a number of result lines.
struct Rig {
    FakePanel panel;
    FakeEnvironment env;
    // The loop's stop flag: 1 lets it run, 0 asks it to end. A test may clear it before or during
    // the run, and runUntilLines does not set it again.
    std::atomic<int> flag{1};

    void runUntilLines(std::size_t lines) {
        // The test's own hook is copied into the capture before the member is overwritten, so both
        // run, the test's first. Tallies are counted rather than texts, so "Pause" and the
        // no-memory line do not bring the stop nearer.
        panel.afterResult = [this, lines, user = panel.afterResult] {
            if (user) user();
            if (panel.tallies.size() >= lines) flag = 0;
        };
        env.afterPass = [this, user = env.afterPass] {
            if (user) user();
            // Turns an endless cycle into a failure. The longest cycle expected here has 1001
            // passes, far below this limit.
            if (env.passes.size() > 200000) {
                ADD_FAILURE() << "the loop does not stop";
                flag = 0;
            }
        };
        runMeasurementLoop(panel, env, flag);
        // Checked after the loop has returned, so each test that uses this helper also proves that
        // the loop gave back its buffers, however it was stopped.
        EXPECT_TRUE(env.live.empty()) << "buffers left behind";
    }
};

// One cycle: the clock's first reading and the cost of a pass go in, the number of passes and the
// reported time come out.
struct CycleCase {
    const char* why;
    int sizeIndex;
    std::uint32_t startTick;
    std::uint32_t msPerPass;
    std::size_t passes;
    std::uint32_t elapsedMs;
};

// GoogleTest finds this by argument lookup and prints the reason in a failure instead of the raw
// bytes of the struct.
void PrintTo(const CycleCase& c, std::ostream* out) { *out << c.why; }

class CycleEnd : public testing::TestWithParam<CycleCase> {};

TEST_P(CycleEnd, EndsOnTimeOrBudgetWhicheverComesFirst) {
    const CycleCase c = GetParam();
    Rig rig;
    rig.panel.size = c.sizeIndex;
    rig.env.now = c.startTick;
    rig.env.msPerPass = c.msPerPass;
    rig.runUntilLines(1);

    const std::uint32_t bytes = bufferBytesFor(sizeChoiceAt(c.sizeIndex).megabytes);
    ASSERT_EQ(rig.panel.tallies.size(), 1u);
    const CycleTally& tally = rig.panel.tallies[0];
    EXPECT_EQ(rig.env.passes.size(), c.passes);
    // The braces widen the size to 64 bits before multiplying; ten passes of 1000 MB are
    // 10,485,760,000 bytes, more than 32 bits hold.
    EXPECT_EQ(tally.totalBytes, std::uint64_t{bytes} * c.passes);
    EXPECT_EQ(tally.elapsedMs, c.elapsedMs);
    // One obtain for the destination and one for the source, both of the full size, and no more
    // for the whole cycle.
    EXPECT_EQ(rig.env.obtained, (std::vector<std::uint32_t>{bytes, bytes}));
    EXPECT_EQ(rig.panel.results, (std::vector<std::string>{composeResultLine(tally, 1)}));
    EXPECT_EQ(loopOf(rig.panel.results[0]), 1) << rig.panel.results[0];
}

// The time limit must be passed, not just met: at 250 ms a pass the fourth ends at 1000 and a
// fifth follows. The wrap cases need elapsed time taken as an unsigned difference. From 0xFFFFFC00
// the fourth pass leaves the tick at 176, and 176 minus the start is 1200 modulo 2^32; comparing
// the tick with start + 1000 would not see the end there.
INSTANTIATE_TEST_SUITE_P(
    Cases, CycleEnd,
    testing::Values(CycleCase{"100 MB ends by time", HUNDRED, 0, 300, 4, 1200},
                    CycleCase{"100 MB at exactly 1000 ms goes on", HUNDRED, 0, 250, 5, 1250},
                    CycleCase{"1000 MB ends by budget", THOUSAND, 0, 50, 10, 500},
                    CycleCase{"1 MB ends by time", ONE, 0, 1, 1001, 1001},
                    CycleCase{"100 MB while the tick wraps", HUNDRED, 0xFFFFFF00u, 300, 4, 1200},
                    // start + 1000 does not wrap, the tick does.
                    CycleCase{"100 MB while the tick wraps later", HUNDRED, 0xFFFFFC00u, 300, 4,
                              1200},
                    CycleCase{"1000 MB too fast for the tick", THOUSAND, 0, 0, 10, 1}),
    NameFromWhy());

TEST(Worker, ZeroElapsedTimeStillGivesAFiniteFigure) {
    Rig rig;
    rig.panel.size = THOUSAND;
    rig.env.msPerPass = 0;
    rig.runUntilLines(1);
    // The clock never moved, so the budget ends the cycle, and the time counts as 1 ms to keep the
    // division finite. 10ull makes the product 64 bits wide.
    EXPECT_EQ(rig.panel.results[0], composeResultLine(CycleTally{0, 0, 10ull * 1000 * MB, 1}, 1));
    EXPECT_EQ(rig.panel.results[0].find("inf"), std::string::npos);
}

TEST(Worker, CyclesCountUpOnTheSameBuffers) {
    Rig rig;
    rig.runUntilLines(3);
    ASSERT_EQ(rig.panel.results.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(loopOf(rig.panel.results[i]), i + 1) << rig.panel.results[i];
    EXPECT_EQ(rig.env.obtained.size(), 2u);
    // Both releases belong to the end of the loop; a release between cycles would raise this
    // count.
    EXPECT_EQ(rig.env.releases, 2);
    // The fake panel starts with the default test's label, so the loop has no reason to write one.
    EXPECT_TRUE(rig.panel.labels.empty());
    // Nothing held yet to release; a yield before and after the allocation.
    const std::vector<std::string> start(rig.env.calls.begin(), rig.env.calls.begin() + 6);
    EXPECT_EQ(start, (std::vector<std::string>{"sleep 0", "sleep 0", "obtain", "obtain", "sleep 0",
                                               "pass"}));
}

// The labels are all those written in the run, in order. startTest stands last with a default so
// that most rows can leave it out.
struct ChangeCase {
    const char* why;
    int newSize;
    int newTest;
    std::vector<std::string> labels;
    Kernel newKernel;
    int startTest = DEFAULT_TEST_INDEX;
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.why; }

class SelectionChange : public testing::TestWithParam<ChangeCase> {};

// 10 MB at 300 ms a pass: four passes a cycle. The change comes during the
// second cycle, which still finishes with the old kernel and is never shown.
TEST_P(SelectionChange, DropsTheCycleAndStartsOverOnNewBuffers) {
    const ChangeCase c = GetParam();
    Rig rig;
    rig.panel.size = TEN;
    rig.panel.test = c.startTest;
    rig.env.msPerPass = 300;
    rig.env.afterPass = [&] {
        // Passes 1 to 4 are the first cycle, so the sixth is in the middle of the second. The size
        // equals 6 after one pass only, so the change is made once.
        if (rig.env.passes.size() == 6) {
            rig.panel.size = c.newSize;
            rig.panel.test = c.newTest;
        }
    };
    rig.runUntilLines(2);

    const std::uint32_t oldBytes = 10 * MB;
    const std::uint32_t newBytes = bufferBytesFor(sizeChoiceAt(c.newSize).megabytes);
    ASSERT_EQ(rig.panel.results.size(), 2u);
    EXPECT_EQ(loopOf(rig.panel.results[0]), 1) << rig.panel.results[0];
    // The count is 1 again: the dropped cycle is not counted, and new buffers start a new count.
    EXPECT_EQ(loopOf(rig.panel.results[1]), 1) << rig.panel.results[1];
    EXPECT_EQ(rig.panel.labels, c.labels);
    EXPECT_EQ(rig.env.obtained,
              (std::vector<std::uint32_t>{oldBytes, oldBytes, newBytes, newBytes}));
    // Eight passes are the two cycles of four on the old pair; the cycle under way runs to its end
    // without mixing kernels or sizes.
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(rig.env.passes[i].kernel, TEST_KINDS[c.startTest].kernel) << i;
        EXPECT_EQ(rig.env.passes[i].bytes, oldBytes) << i;
    }
    for (std::size_t i = 8; i < rig.env.passes.size(); ++i) {
        EXPECT_EQ(rig.env.passes[i].kernel, c.newKernel) << i;
        EXPECT_EQ(rig.env.passes[i].bytes, newBytes) << i;
    }
    // The old pair released, then the new one obtained, with
    // the processor yielded between the heavy steps.
    const auto first = std::find(rig.env.calls.begin(), rig.env.calls.end(), "release");
    // The first release is the one the change causes, as the loop held nothing at its start. The
    // check also keeps first + 8 inside the list; with no release found the distance is 0.
    ASSERT_GE(rig.env.calls.end() - first, 8);
    EXPECT_EQ(std::vector<std::string>(first, first + 8),
              (std::vector<std::string>{"release", "release", "sleep 0", "sleep 0", "obtain",
                                        "obtain", "sleep 0", "pass"}));
}

// A change of size alone expects no label. Copy Memory and Mem Copy share a kernel, so there only
// the new label, the new buffers and the restarted count show the change.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionChange,
    testing::Values(ChangeCase{"test to Zero Memory",
                               TEN,
                               testRow("Zero Memory"),
                               {labelOf("Zero Memory")},
                               Kernel::Zero},
                    ChangeCase{"size to 1 MB", ONE, DEFAULT_TEST_INDEX, {}, DEFAULT_KERNEL},
                    ChangeCase{"both to Mem Copy on 1 MB",
                               ONE,
                               testRow("Mem Copy"),
                               {labelOf("Mem Copy")},
                               Kernel::Copy},
                    // Another test on the same kernel is a change too.
                    // The first label comes with the first allocation, which
                    // finds a test other than the template's.
                    ChangeCase{"Copy Memory to Mem Copy",
                               TEN,
                               testRow("Mem Copy"),
                               {labelOf("Copy Memory"), labelOf("Mem Copy")},
                               Kernel::Copy,
                               testRow("Copy Memory")}),
    NameFromWhy());

// The length of kernels also sets how many result lines the run waits for.
struct LabelCase {
    const char* why;
    int startTest;
    int changeAtRead;  // the test list changes just after this reading is answered; 0: never
    int newTest;
    std::vector<std::string> labels;
    std::vector<Kernel> kernels;  // of the lines, in order
};

void PrintTo(const LabelCase& c, std::ostream* out) { *out << c.why; }

class LabelFollowsTheKernel : public testing::TestWithParam<LabelCase> {};

// The label names the test whose kernel runs, whenever the list changes, and
// the count starts over whenever the kernel does.
TEST_P(LabelFollowsTheKernel, AndTheCountStartsOverWithIt) {
    const LabelCase c = GetParam();
    Rig rig;
    rig.panel.test = c.startTest;
    rig.panel.afterTestRead = [&] {
        // The fake panel has fixed its answer and counted the reading before this hook runs, so
        // the new test is first seen at the next reading. Readings count from 1, so 0 never
        // matches.
        if (rig.panel.testReads == c.changeAtRead) rig.panel.test = c.newTest;
    };
    std::vector<std::string> labelsOfLines;
    std::vector<Kernel> kernelsOfLines;
    rig.panel.afterResult = [&] {
        // Label and kernel are taken at the moment the line appears, since a later change would
        // overwrite the label.
        labelsOfLines.push_back(rig.panel.label);
        kernelsOfLines.push_back(rig.env.passes.back().kernel);
    };
    rig.runUntilLines(c.kernels.size());

    EXPECT_EQ(rig.panel.labels, c.labels);
    EXPECT_EQ(kernelsOfLines, c.kernels);
    int count = 0;
    for (std::size_t i = 0; i < rig.panel.results.size(); ++i) {
        SCOPED_TRACE(i);
        // The expected count comes from the kernels seen: Fill, Zero, Zero gives 1, 1, 2.
        count = i > 0 && kernelsOfLines[i] == kernelsOfLines[i - 1] ? count + 1 : 1;
        EXPECT_EQ(loopOf(rig.panel.results[i]), count);
        const int named = testNamed(labelsOfLines[i]);
        ASSERT_GE(named, 0) << labelsOfLines[i];
        EXPECT_EQ(TEST_KINDS[named].kernel, kernelsOfLines[i]);
    }
    // The selection may be -1 here, so it goes through testKindAt rather than indexing the table
    // directly.
    EXPECT_EQ(rig.panel.label, testLabelFor(testKindAt(rig.panel.test).text));
}

INSTANTIATE_TEST_SUITE_P(Cases, LabelFollowsTheKernel,
                         testing::Values(
                             // Reading 2 comes after the first cycle: the worker has just looked.
                             LabelCase{"ChangedJustAfterTheWorkerLooked",
                                       0,
                                       2,
                                       1,
                                       {"Zero Memory : "},
                                       {Kernel::Fill, Kernel::Zero, Kernel::Zero}},
                             LabelCase{"ChangedBeforeTheFirstReading",
                                       2,
                                       0,
                                       2,
                                       {"Copy Memory : "},
                                       {Kernel::Copy, Kernel::Copy}},
                             // With nothing selected the fill kernel runs, so the label says so.
                             LabelCase{"NothingSelected",
                                       1,
                                       2,
                                       -1,
                                       {"Zero Memory : ", "Fill Memory : "},
                                       {Kernel::Zero, Kernel::Fill}}),
                         [](const testing::TestParamInfo<LabelCase>& p) {
                             // These reasons are already plain identifiers, which GoogleTest
                             // requires of a test name, so they are used as they stand.
                             return std::string(p.param.why);
                         });

TEST(Worker, PauseShowsPauseOnceASecondAndTheCountGoesOn) {
    Rig rig;
    int pauses = 0;
    std::vector<std::ptrdiff_t> waitsBefore;  // 1000 ms sleeps before each text written
    rig.panel.afterResult = [&] {
        waitsBefore.push_back(std::count(rig.env.sleeps.begin(), rig.env.sleeps.end(), 1000u));
        if (rig.panel.results.size() == 1) rig.panel.pause = true;
        // The counter moves only on a "Pause" text, because && stops at any other. Unticking at
        // the third still leaves that text's wait to come, hence three waits in all.
        if (rig.panel.results.back() == "Pause" && ++pauses == 3) rig.panel.pause = false;
    };
    rig.runUntilLines(2);

    ASSERT_EQ(rig.panel.results.size(), 5u);
    EXPECT_EQ(loopOf(rig.panel.results[0]), 1) << rig.panel.results[0];
    EXPECT_EQ(rig.panel.results[1], "Pause");
    EXPECT_EQ(rig.panel.results[3], "Pause");
    EXPECT_EQ(loopOf(rig.panel.results[4]), 2) << rig.panel.results[4];
    // "Pause" replaces the line at once, and each wait comes after a "Pause".
    EXPECT_EQ(waitsBefore, (std::vector<std::ptrdiff_t>{0, 0, 1, 2, 3}));
    EXPECT_EQ(std::count(rig.env.sleeps.begin(), rig.env.sleeps.end(), 1000u), 3);
    // The pair is kept through the pause, which is why the count can go on to 2.
    EXPECT_EQ(rig.env.obtained.size(), 2u);
}

TEST(Worker, StopRequestEndsThePauseWait) {
    Rig rig;
    rig.panel.pause = true;
    rig.env.afterSleep = [&] {
        // Yields are sleeps of 0 ms and must not trigger the stop; only the one-second wait does.
        // The 99 lines asked for below are never reached.
        if (rig.env.sleeps.back() == 1000) rig.flag = 0;
    };
    rig.runUntilLines(99);
    EXPECT_EQ(rig.panel.results.size(), 2u);
    EXPECT_EQ(rig.panel.results.back(), "Pause");
}

TEST(Worker, StopBeforeTheFirstCycleRunsNoPass) {
    Rig rig;
    rig.flag = 0;
    rig.runUntilLines(1);
    EXPECT_TRUE(rig.env.passes.empty());
    EXPECT_TRUE(rig.panel.results.empty());
    // The pair is obtained and released even though no pass runs on it.
    EXPECT_EQ(rig.env.releases, 2);
}

struct FailCase {
    const char* why;
    int failingObtain;  // which obtain of the 1000 MB pair fails: 1 dest, 2 source
    int newSize;
    int newTest;
    std::vector<std::string> labels;
};

void PrintTo(const FailCase& c, std::ostream* out) { *out << c.why; }

class NoMemory : public testing::TestWithParam<FailCase> {};

TEST_P(NoMemory, SaysSoHoldsNothingAndRecoversOnANewSelection) {
    const FailCase c = GetParam();
    Rig rig;
    rig.panel.size = THOUSAND;
    int bigObtains = 0;
    rig.env.refuse = [&](std::uint32_t bytes) {
        // Only 1000 MB requests are counted, and just one is refused, so a later attempt at the
        // same size succeeds. With 2, the destination is granted first and must be given back.
        return bytes == 1000 * MB && ++bigObtains == c.failingObtain;
    };
    bool heldNothing = false;
    rig.panel.afterResult = [&] {
        // Looks at the moment the message appears, so a half pair released only afterwards would
        // fail.
        if (rig.panel.results.size() == 1) heldNothing = rig.env.live.empty();
    };
    int watches = 0;
    rig.env.afterSleep = [&] {
        // The selection stays the same through the first wait. A loop that tried again by itself
        // would now get its 1000 MB and fail the size or label checks below.
        if (rig.env.sleeps.back() == 1000 && ++watches == 2) {
            rig.panel.size = c.newSize;
            rig.panel.test = c.newTest;
        }
    };
    rig.runUntilLines(1);

    ASSERT_EQ(rig.panel.results.size(), 2u);
    EXPECT_EQ(rig.panel.results[0], "Not enough memory for 2 x 1000 Mega Byte");
    EXPECT_TRUE(heldNothing);
    EXPECT_EQ(rig.panel.failedSizes, (std::vector<int>{THOUSAND}));
    EXPECT_EQ(rig.panel.labels, c.labels);
    EXPECT_EQ(loopOf(rig.panel.results[1]), 1) << rig.panel.results[1];
    const std::uint32_t newBytes = bufferBytesFor(sizeChoiceAt(c.newSize).megabytes);
    EXPECT_EQ(rig.env.obtained.back(), newBytes);
    EXPECT_EQ(rig.env.passes.back().bytes, newBytes);
}

// In the last row the size stays at 1000 MB: a new test alone is enough to make the loop try
// again.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoMemory,
    testing::Values(
        FailCase{"destination refused, then 100 MB", 1, HUNDRED, DEFAULT_TEST_INDEX, {}},
        FailCase{"source refused, then 100 MB", 2, HUNDRED, DEFAULT_TEST_INDEX, {}},
        FailCase{"source refused, then Zero Memory",
                 2,
                 THOUSAND,
                 testRow("Zero Memory"),
                 {labelOf("Zero Memory")}}),
    NameFromWhy());

TEST(Worker, StopWhileWaitingForMemoryEndsTheLoop) {
    Rig rig;
    rig.env.refuse = [](std::uint32_t) { return true; };
    rig.env.afterSleep = [&] {
        if (rig.env.sleeps.back() == 1000) rig.flag = 0;
    };
    rig.runUntilLines(1);
    EXPECT_EQ(rig.panel.results.size(), 1u);
    // Once the destination is refused the source is not asked for, and the wait makes no attempt
    // of its own.
    EXPECT_EQ(rig.env.obtained.size(), 1u);
}

// A stop that comes while the buffers are being obtained is no shortage.
TEST(Worker, StopDuringAnAllocationEndsTheLoopWithoutTheNoMemoryLine) {
    Rig rig;
    rig.env.refuse = [&](std::uint32_t) {
        rig.flag = 0;  // as a machine that gives up on a block for the stop
        return true;
    };
    rig.runUntilLines(1);
    EXPECT_EQ(rig.env.obtained.size(), 1u);
    EXPECT_TRUE(rig.panel.results.empty());
    // The refusal is the same as in the test before, but the flag is already 0 when it returns, so
    // the loop must look at the flag before it reports a shortage.
    EXPECT_TRUE(rig.panel.failedSizes.empty());
    EXPECT_TRUE(rig.env.passes.empty());
}

}  // namespace
