// The largest size in a 32-bit program: two 1000 MB buffers may not be had
// (under Wine here they are not; on Windows they may be). Either way the
// program must say so plainly or measure, come back to a smaller size, and
// close at once while it obtains, touches or copies such buffers.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "tests/common/case_name.h"
#include "tests/common/catalogue_rows.h"
#include "tests/e2e/process_memory.h"
#include "tests/e2e/quillory_fixture.h"

namespace {

constexpr int SIZE_100_MB = sizeRow(100);
constexpr int SIZE_1000_MB = sizeRow(1000);
// Touching 1000 MB, then up to ten passes over it, before the first line.
constexpr DWORD LARGE_LINE_TIMEOUT_MS = 3 * LINE_TIMEOUT_MS;

enum class Outcome { NoMemory, Measured, Neither };

class LargeBufferTest : public QuilloryTest {
protected:
    void SetUp() override {
        QuilloryTest::SetUp();
        noMemoryLineAllowed = true;
    }

    // Chooses the test and 1000 MB, then waits for what that leads to: the
    // "Not enough memory" line or a first result line of the new count.
    Outcome chooseThousand(int test, std::size_t& mark) {
        watch.poll();
        loopAtChoice = watch.currentLine() ? watch.currentLine()->loop : 0;
        mark = watch.mark();
        if (!app.selectComboItem(IDC_TEST_COMBO, test) ||
            !app.selectComboItem(IDC_SIZE_COMBO, SIZE_1000_MB)) {
            return Outcome::Neither;
        }
        Outcome outcome = Outcome::Neither;
        waitUntil(LARGE_LINE_TIMEOUT_MS, [&] {
            watch.poll();
            if (!watch.noMemory().empty()) {
                outcome = Outcome::NoMemory;
            } else if (countStartedSince(mark)) {
                outcome = Outcome::Measured;
            }
            return outcome != Outcome::Neither;
        });
        return outcome;
    }

    bool countStartedSince(std::size_t mark) const {
        for (const ResultLine& line : watch.linesSince(mark)) {
            if (line.loop == 1) {
                return true;
            }
        }
        return false;
    }

    // Between the choice and its outcome: at most one line of the cycle that
    // was running as the lists changed, counting on from the line shown then.
    void expectNothingStaleSince(std::size_t mark) {
        int results = 0;
        for (const std::string& text : watch.textsSince(mark)) {
            const auto line = parseResultLine(text, e2eConfig().thousandsSeparator);
            if (!line || line->loop == 1) {
                break;
            }
            ++results;
            EXPECT_EQ(line->loop, loopAtChoice + 1) << watch.history();
        }
        EXPECT_LE(results, 1) << watch.history();
    }

    int loopAtChoice = 0;
};

class LargeBufferKinds : public LargeBufferTest, public testing::WithParamInterface<int> {};

}  // namespace

TEST_P(LargeBufferKinds, SaysSoOrMeasuresThenComesBackTo100MB) {
    const int test = GetParam();
    const char* const text = TEST_KINDS[test].text;
    const std::string label = testLabelFor(text);
    ProcessMemory memory(app.processId());
    ASSERT_TRUE(memory.opened());
    const auto before = watch.waitForLoop(1, LINE_TIMEOUT_MS);
    ASSERT_TRUE(before) << watch.history();
    const auto at100 = memory.read();
    ASSERT_TRUE(at100);

    std::size_t mark = 0;
    const Outcome outcome = chooseThousand(test, mark);
    ASSERT_NE(outcome, Outcome::Neither) << watch.history();
    expectNothingStaleSince(mark);
    EXPECT_EQ(app.itemText(IDC_TEST_LABEL), label);

    if (outcome == Outcome::NoMemory) {
        std::printf("[ 1000 MB ] %s: not obtained, the line reads \"%s\"\n", text,
                    watch.current().c_str());
        EXPECT_EQ(parseNoMemoryLine(watch.noMemory().front()), SIZE_CHOICES[SIZE_1000_MB].text)
            << watch.noMemory().front();
        // Whatever part was obtained is given back, not held while it waits.
        EXPECT_TRUE(waitUntil(UI_TIMEOUT_MS,
                              [&] {
                                  const auto now = memory.read();
                                  return now && now->workingSet < at100->workingSet;
                              }))
            << "still " << inMib(memory.read().value_or(MemoryReading{}).workingSet) << " MiB";
        EXPECT_TRUE(watch.staysFor(1500)) << watch.history();
    } else {
        std::printf("[ 1000 MB ] %s: obtained, first line \"%s\"\n", text, watch.current().c_str());
        ASSERT_TRUE(watch.waitForLoopAfter(mark, 2, LARGE_LINE_TIMEOUT_MS)) << watch.history();
        EXPECT_EQ(app.itemText(IDC_TEST_LABEL), label);
    }

    const int loopAtBack = watch.currentLine() ? watch.currentLine()->loop : 0;
    const std::size_t back = watch.mark();
    ASSERT_TRUE(app.selectComboItem(IDC_SIZE_COMBO, SIZE_100_MB));
    const auto restart = watch.waitForRestart(back, LARGE_LINE_TIMEOUT_MS + 2 * LINE_TIMEOUT_MS);
    ASSERT_TRUE(restart) << watch.history();
    // Only a 1000 MB cycle under way at the change may still show its line.
    const std::vector<std::string> texts = watch.textsSince(back);
    for (std::size_t at = 0; at < *restart; ++at) {
        const auto line = parseResultLine(texts[at], e2eConfig().thousandsSeparator);
        ASSERT_TRUE(line && outcome == Outcome::Measured && *restart == 1) << watch.history();
        EXPECT_EQ(line->loop, loopAtBack + 1) << watch.history();
    }
    EXPECT_EQ(app.itemText(IDC_TEST_LABEL), label);
    expectProcessEndsAfter("Escape at 100 MB after 1000 MB",
                           [&] { pressEscape(app.mainWindow()); });
}

namespace {

std::string kindName(const testing::TestParamInfo<int>& param) {
    return caseName(std::string(TEST_KINDS[param.param].text) + " on " +
                    SIZE_CHOICES[SIZE_1000_MB].text);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Kinds, LargeBufferKinds, testing::Range(0, TEST_COUNT), kindName);

// Escape in the same breath as the choice: the worker is about to release
// the 100 MB pair and obtain the new one.
TEST_F(LargeBufferTest, EscapeRightAfterChoosing1000MBEndsTheProcess) {
    ASSERT_TRUE(watch.waitForLoop(1, LINE_TIMEOUT_MS)) << watch.history();
    ASSERT_TRUE(app.selectComboItem(IDC_SIZE_COMBO, SIZE_1000_MB));
    expectProcessEndsAfter("Escape right after choosing 1000 MB",
                           [&] { pressEscape(app.mainWindow()); });
}

// Escape while the first 1000 MB buffer is being touched page by page, seen
// from outside as the working set climbing past what 2 x 100 MB held.
TEST_F(LargeBufferTest, EscapeWhileObtainingTheBuffersEndsTheProcess) {
    ProcessMemory memory(app.processId());
    ASSERT_TRUE(memory.opened());
    ASSERT_TRUE(watch.waitForLoop(1, LINE_TIMEOUT_MS)) << watch.history();
    const auto at100 = memory.read();
    ASSERT_TRUE(at100);
    const std::size_t mark = watch.mark();
    ASSERT_TRUE(app.selectComboItem(IDC_SIZE_COMBO, SIZE_1000_MB));

    std::uint64_t seen = 0;
    const bool climbing = waitUntil(LARGE_LINE_TIMEOUT_MS, [&] {
        watch.poll();
        const auto now = memory.read();
        seen = now ? now->workingSet : 0;
        return seen > at100->workingSet + 100 * MIB || !watch.noMemory().empty() ||
               countStartedSince(mark);
    });
    ASSERT_TRUE(climbing) << watch.history();
    const bool midway = watch.noMemory().empty() && !countStartedSince(mark);
    std::printf("[ 1000 MB ] Escape %s, working set %.1f MiB (%.1f MiB with 2 x 100 MB)\n",
                midway ? "while the buffers are being obtained"
                       : "only after the allocation was over (it was too quick to catch)",
                inMib(seen), inMib(at100->workingSet));
    expectProcessEndsAfter("Escape while obtaining 1000 MB",
                           [&] { pressEscape(app.mainWindow()); });
}

// Mid-copy only when the buffers can be had; otherwise the output says so
// and the close after the "Not enough memory" line is checked instead.
TEST_F(LargeBufferTest, EscapeDuringA1000MBCopyEndsTheProcess) {
    ASSERT_TRUE(watch.waitForLoop(1, LINE_TIMEOUT_MS)) << watch.history();
    std::size_t mark = 0;
    const Outcome outcome = chooseThousand(firstTestRowWith(Kernel::Copy), mark);
    ASSERT_NE(outcome, Outcome::Neither) << watch.history();
    if (outcome == Outcome::Measured) {
        // The next cycle starts as soon as this line is written.
        std::printf("[ 1000 MB ] obtained: Escape during the second copy cycle\n");
        expectProcessEndsAfter("Escape during a 1000 MB copy",
                               [&] { pressEscape(app.mainWindow()); });
    } else {
        std::printf(
            "[ 1000 MB ] could not be obtained here (\"%s\"): no copy to interrupt;"
            " Escape after that line instead\n",
            watch.current().c_str());
        expectProcessEndsAfter("Escape after \"Not enough memory\"",
                               [&] { pressEscape(app.mainWindow()); });
    }
}
