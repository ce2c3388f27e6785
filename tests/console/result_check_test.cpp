// Real memory and real kernels, some made to fall short of their work: the
// destination of each selection is checked after its last cycle, and a
// wrong byte is an error naming test, size and offset, with exit code 5.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "engine/kernels.h"
#include "tests/common/counting_environment.h"
#include "tests/console/tool_run_fixture.h"

namespace {

// The system's memory and kernels on a clock that moves 400 ms a pass, so
// a cycle is three passes; `spoil` may undo part of a pass's work.
class FaultyKernels : public CountingEnvironment {
public:
    FaultyKernels() : CountingEnvironment(systemEnvironment()) {}

    bool skipPasses = false;
    std::function<void(Kernel, unsigned char* dest, std::uint32_t bytes)> spoil;

    std::uint32_t tick() override { return now; }
    void sleep(std::uint32_t ms) override { now += ms; }
    void runPass(Kernel kernel, void* dest, const void* src, std::uint32_t bytes) override {
        now += 400;
        if (skipPasses) return;
        CountingEnvironment::runPass(kernel, dest, src, bytes);
        if (spoil) spoil(kernel, static_cast<unsigned char*>(dest), bytes);
    }

private:
    std::uint32_t now = 0;
};

class ResultCheck : public ToolRunTest<FaultyKernels> {
protected:
    void SetUp() override {
        ToolRunTest::SetUp();
        checkResults = true;
        facts.caches.clear();
    }

    void expectCheckFailure(const std::string& test, const std::string& size,
                            std::uint64_t offset) {
        const std::vector<std::string> err{"quillory: check failed for " + test + " on " + size +
                                           ": byte " + std::to_string(offset) +
                                           " of the destination is not what the kernel must "
                                           "have written"};
        EXPECT_EQ(output.errLines, err);
        // The cycles were shown; a summary of them would be no result.
        for (const std::string& line : output.outLines)
            EXPECT_EQ(line.rfind("Summary", 0), std::string::npos) << line;
        EXPECT_EQ(machine.counts().liveBlocks, 0u);
    }
};

constexpr std::uint32_t ONE_MB = 1u << 20;

TEST_F(ResultCheck, KernelsThatDoTheirWorkPass) {
    for (const char* test : {"fill", "zero", "copy", "memcopy"}) {
        output = CapturedOutput();
        EXPECT_EQ(run({"--test", test, "--size", "1", "--cycles", "2"}), 0) << test;
        EXPECT_TRUE(output.errLines.empty()) << test << ": " << output.errLines.front();
        // A copy's summary is followed by its figure in STREAM's counting.
        EXPECT_EQ(output.outLines.size(), findTest(test)->streamName ? 4u : 3u) << test;
    }
}

TEST_F(ResultCheck, AKernelThatDidNothingFailsAtItsFirstByte) {
    machine.skipPasses = true;
    for (int t = 0; t < TEST_COUNT; ++t) {
        output = CapturedOutput();
        EXPECT_EQ(run({"--test", TEST_KINDS[t].name, "--size", "1", "--cycles", "1"}),
                  EXIT_CHECK_FAILED);
        expectCheckFailure(TEST_KINDS[t].text, "1 Mega Byte", 0);
    }
}

TEST_F(ResultCheck, TheFirstWrongByteIsNamed) {
    const struct {
        const char* test;
        std::uint32_t offset;
        std::uint32_t length;  // bytes undone from offset on
    } cases[] = {
        {"fill", 12345, 1},
        {"zero", 4096, 3},
        {"copy", 0, 1},
        {"copy", ONE_MB - 1, 1},
        {"memcopy", ONE_MB / 2, ONE_MB / 2},  // a copy of half the words
        {"fill", ONE_MB - 4, 4},
    };
    for (const auto& c : cases) {
        output = CapturedOutput();
        machine.spoil = [&](Kernel kernel, unsigned char* dest, std::uint32_t) {
            // The last pass of the kernel leaves these bytes as a skipped pass would.
            for (std::uint32_t i = 0; i < c.length; ++i) dest[c.offset + i] ^= 0x5A;
            (void)kernel;
        };
        const int t = testFromText(c.test)->catalogueIndex;
        EXPECT_EQ(run({"--test", c.test, "--size", "1", "--cycles", "1"}), EXIT_CHECK_FAILED)
            << c.test << " " << c.offset;
        expectCheckFailure(TEST_KINDS[t].text, "1 Mega Byte", c.offset);
    }
}

TEST_F(ResultCheck, AFaultInOneSelectionOfAllFailsTheRunAndSparesTheOthers) {
    machine.refuse = [](std::uint32_t bytes) { return bytes > bufferBytesFor(10); };
    machine.spoil = [](Kernel kernel, unsigned char* dest, std::uint32_t bytes) {
        if (kernel == Kernel::Zero && bytes == bufferBytesFor(10)) dest[bytes / 3] = 1;
    };
    EXPECT_EQ(run({"--all", "--cycles", "1"}), EXIT_CHECK_FAILED);
    int summaries = 0;
    for (const std::string& line : output.outLines) summaries += line.rfind("Summary", 0) == 0;
    EXPECT_EQ(summaries, 5);  // three kernels on 1 and 10 MB, less the spoilt one
    ASSERT_FALSE(output.errLines.empty());
    const std::string expected = "quillory: check failed for Zero Memory on 10 Mega Byte: byte " +
                                 std::to_string(bufferBytesFor(10) / 3) + " of the destination";
    int failures = 0;
    for (const std::string& line : output.errLines) failures += line.rfind(expected, 0) == 0;
    EXPECT_EQ(failures, 1);
}

TEST_F(ResultCheck, AStopWhileThePatternIsSetMeasuresNothingAndChecksNothing) {
    machine.beforeObtain = [](std::uint32_t) { requestInterrupt(); };
    EXPECT_EQ(run({"--test", "copy", "--size", "10"}), EXIT_INTERRUPTED);
    EXPECT_EQ(machine.counts().liveBlocks, 0u);
    const std::vector<std::string> out{"Summary: Copy Memory on 10 Mega Byte, no cycle completed"};
    EXPECT_EQ(output.outLines, out);
    EXPECT_TRUE(output.errLines.empty());
}

}  // namespace
