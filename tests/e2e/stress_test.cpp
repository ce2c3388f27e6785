// A restless user: for a minute the lists change every 10 to 200 ms and Pause
// flips now and then, while the program's memory is read from outside.
// Afterwards the dialog must still answer, measure a final choice normally,
// have held no more than two buffers of the largest size chosen, and close.
// The seed fixes the user's actions, not the worker's timing: a replay makes
// the same choices in the same order and spacing.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "tests/common/catalogue_rows.h"
#include "tests/e2e/process_memory.h"
#include "tests/e2e/quillory_fixture.h"

namespace {

std::uint64_t megabytesOf(int sizeRow) {
    return static_cast<std::uint64_t>(SIZE_CHOICES[sizeRow].megabytes);
}

// The sizes whose two buffers the program surely gets, for the final choices.
std::vector<int> sureSizeRows() {
    std::vector<int> rows;
    for (int row = 0; row < SIZE_COUNT; ++row) {
        if (!mayRunShort(row)) {
            rows.push_back(row);
        }
    }
    return rows;
}

// A "Not enough memory" line for a size whose buffers may not be had.
bool shortOfALargeSize(const std::string& text) {
    const auto size = parseNoMemoryLine(text);
    const int row = size ? sizeRowOfText(*size) : -1;
    return row >= 0 && mayRunShort(row);
}

// Over the figure read with two 1 MB buffers: room for the allocator's
// bookkeeping and what Wine maps while a gigabyte comes and goes, yet less
// than one 100 MB buffer, so one left behind after the stress shows.
constexpr std::uint64_t MARGIN = 32 * MIB;

// A cycle over 1000 MB, a one-second pause wait and a one-second look at the
// lists after a failed allocation may all lie between a choice and its line.
constexpr DWORD SETTLE_TIMEOUT_MS = 3 * LINE_TIMEOUT_MS;

class StressTest : public QuilloryTest {
protected:
    void SetUp() override {
        QuilloryTest::SetUp();
        memory = std::make_unique<ProcessMemory>(app.processId());
    }

    // Reads the working set and keeps the highest figure.
    void sample() {
        if (const auto reading = memory->read()) {
            highest = std::max(highest, reading->workingSet);
            ++samples;
        }
    }

    std::uint64_t workingSetNow() {
        const auto reading = memory->read();
        return reading ? reading->workingSet : 0;
    }

    // Selects and tells the dialog, as the list does; keeps the slowest round trip.
    bool choose(int id, int index) {
        const DWORD start = GetTickCount();
        const bool ok = app.selectComboItem(id, index);
        slowestChoiceMs = std::max(slowestChoiceMs, GetTickCount() - start);
        return ok;
    }

    std::unique_ptr<ProcessMemory> memory;
    std::uint64_t highest = 0;
    unsigned samples = 0;
    DWORD slowestChoiceMs = 0;
};

std::string lastOf(const std::vector<std::string>& log, std::size_t count) {
    std::string out;
    for (std::size_t at = log.size() > count ? log.size() - count : 0; at < log.size(); ++at) {
        out += "\n  " + log[at];
    }
    return out;
}

}  // namespace

TEST_F(StressTest, RestlessSelectionsAndPause) {
    const std::uint32_t seed = e2eConfig().stressSeed;
    std::printf("[ stress ] seed %lu (replay with --stress-seed=%lu or QUILLORY_STRESS_SEED)\n",
                static_cast<unsigned long>(seed), static_cast<unsigned long>(seed));
    noMemoryLineAllowed = true;
    ASSERT_TRUE(memory && memory->opened()) << "OpenProcess failed, error " << GetLastError();

    // The reading must follow the program's buffers, or the bound below says nothing.
    const int smallest = sizeRow(1);
    ASSERT_TRUE(watch.waitForLoop(2, 2 * LINE_TIMEOUT_MS)) << watch.history();
    const std::uint64_t atDefault = workingSetNow();
    std::size_t mark = watch.mark();
    ASSERT_TRUE(choose(IDC_SIZE_COMBO, smallest));
    ASSERT_TRUE(watch.waitForLoopAfter(mark, 2, 2 * LINE_TIMEOUT_MS)) << watch.history();
    const std::uint64_t baseline = workingSetNow();
    std::printf("[ stress ] working set: %.1f MiB with 2 x %s, %.1f MiB with 2 x %s\n",
                inMib(atDefault), SIZE_CHOICES[DEFAULT_SIZE_INDEX].text, inMib(baseline),
                SIZE_CHOICES[smallest].text);
    const std::uint64_t pairsApart =
        2 * (megabytesOf(DEFAULT_SIZE_INDEX) - megabytesOf(smallest)) * MIB;
    ASSERT_GT(atDefault, baseline + pairsApart - pairsApart / 10)
        << "the reading does not show the buffers";
    ASSERT_LT(atDefault, baseline + pairsApart + MARGIN) << "the reading does not show the buffers";

    std::mt19937 random(seed);
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    int size = smallest;
    int test = DEFAULT_TEST_INDEX;
    bool paused = false;
    std::uint64_t largestMb = megabytesOf(DEFAULT_SIZE_INDEX);
    unsigned sizeChanges = 0;
    unsigned testChanges = 0;
    unsigned pauseToggles = 0;
    std::vector<std::string> actions;

    const std::size_t stressMark = watch.mark();
    const DWORD start = GetTickCount();
    const DWORD durationMs = e2eConfig().stressSeconds * 1000;
    DWORD nextActionMs = 0;
    DWORD nowMs = 0;
    while ((nowMs = GetTickCount() - start) < durationMs) {
        if (nowMs >= nextActionMs) {
            const int roll = pick(0, 11);
            char action[96];
            if (roll == 0) {
                ASSERT_TRUE(app.click(app.item(IDC_PAUSE))) << lastOf(actions, 20);
                paused = !paused;
                ++pauseToggles;
                std::snprintf(action, sizeof action, "%6lu ms: Pause %s",
                              static_cast<unsigned long>(nowMs), paused ? "on" : "off");
            } else if (roll <= 6) {
                size = (size + pick(1, SIZE_COUNT - 1)) % SIZE_COUNT;
                largestMb = std::max(largestMb, megabytesOf(size));
                ASSERT_TRUE(choose(IDC_SIZE_COMBO, size)) << lastOf(actions, 20);
                ++sizeChanges;
                std::snprintf(action, sizeof action, "%6lu ms: size %lu MB",
                              static_cast<unsigned long>(nowMs),
                              static_cast<unsigned long>(megabytesOf(size)));
            } else {
                test = (test + pick(1, TEST_COUNT - 1)) % TEST_COUNT;
                ASSERT_TRUE(choose(IDC_TEST_COMBO, test)) << lastOf(actions, 20);
                ++testChanges;
                std::snprintf(action, sizeof action, "%6lu ms: test %s",
                              static_cast<unsigned long>(nowMs), TEST_KINDS[test].text);
            }
            actions.emplace_back(action);
            nextActionMs = nowMs + static_cast<DWORD>(pick(10, 200));
        }
        watch.poll();
        sample();
        Sleep(5);
    }
    const DWORD ranMs = GetTickCount() - start;
    const std::size_t stressEnd = watch.mark();

    // Still there, and quick to answer.
    DWORD answerMs = 0;
    ASSERT_TRUE(app.answers(1000, answerMs)) << "no answer within 1 s" << lastOf(actions, 20);
    EXPECT_EQ(app.comboSelection(IDC_SIZE_COMBO), size);
    EXPECT_EQ(app.comboSelection(IDC_TEST_COMBO), test);
    EXPECT_EQ(app.isChecked(IDC_PAUSE), paused);

    // A final choice whose buffers can be had, with Pause off. The worker
    // looks at the lists only after each cycle, so it may still be on this
    // very choice: first it must measure it steadily, two lines in a row ...
    const std::vector<int> sure = sureSizeRows();
    const int sureCount = static_cast<int>(sure.size());
    const int finalTest = pick(0, TEST_COUNT - 1);
    const int finalAt = pick(0, sureCount - 1);
    const int finalSize = sure[finalAt];
    const std::string label = testLabelFor(TEST_KINDS[finalTest].text);
    if (paused) {
        ASSERT_TRUE(app.click(app.item(IDC_PAUSE)));
        ++pauseToggles;
    }
    ASSERT_FALSE(app.isChecked(IDC_PAUSE));
    mark = watch.mark();
    ASSERT_TRUE(choose(IDC_TEST_COMBO, finalTest));
    ASSERT_TRUE(choose(IDC_SIZE_COMBO, finalSize));
    const auto steady = watch.waitForCount(mark, 0, 2, SETTLE_TIMEOUT_MS + 2 * LINE_TIMEOUT_MS);
    ASSERT_TRUE(steady) << watch.history() << lastOf(actions, 20);
    EXPECT_EQ(app.itemText(IDC_TEST_LABEL), label);
    // Before that: at most the line of a cycle that was being written as the
    // lists changed, "Pause", or a large pair that could not be had.
    const std::vector<std::string> beforeSteady = watch.textsSince(mark);
    int resultsBefore = 0;
    for (std::size_t at = 0; at < *steady; ++at) {
        const std::string& text = beforeSteady[at];
        if (parseResultLine(text, e2eConfig().thousandsSeparator)) {
            ++resultsBefore;
        } else {
            EXPECT_TRUE(text == "Pause" || shortOfALargeSize(text)) << text;
        }
    }
    EXPECT_LE(resultsBefore, 1) << watch.history();

    // ... then one more size, and the count must start over.
    const int lastSize = sure[(finalAt + pick(1, sureCount - 1)) % sureCount];
    const int loopBefore = watch.currentLine() ? watch.currentLine()->loop : 0;
    const std::size_t restartMark = watch.mark();
    ASSERT_TRUE(choose(IDC_SIZE_COMBO, lastSize));
    std::printf("[ stress ] final choice: %s, %s, then %s\n", TEST_KINDS[finalTest].text,
                SIZE_CHOICES[finalSize].text, SIZE_CHOICES[lastSize].text);
    const auto restart = watch.waitForRestart(restartMark, 3 * LINE_TIMEOUT_MS);
    ASSERT_TRUE(restart) << watch.history();
    ASSERT_LE(*restart, 1u) << watch.history();
    if (*restart == 1) {
        const auto inFlight =
            parseResultLine(watch.textsSince(restartMark)[0], e2eConfig().thousandsSeparator);
        ASSERT_TRUE(inFlight) << watch.history();
        EXPECT_EQ(inFlight->loop, loopBefore + 1) << watch.history();
    }
    EXPECT_EQ(app.itemText(IDC_TEST_LABEL), label);
    const std::uint64_t settled = workingSetNow();

    // Every count went on by one or started over. A line followed at once by
    // "Pause" may be gone before it is read, so across "Pause" it only grows.
    int previous = 0;
    bool pausedBetween = false;
    for (const std::string& text : watch.textsSince(stressMark)) {
        const auto line = parseResultLine(text, e2eConfig().thousandsSeparator);
        if (!line) {
            pausedBetween = pausedBetween || text == "Pause";
            continue;
        }
        const bool counted = line->loop == 1 || line->loop == previous + 1 ||
                             (pausedBetween && line->loop > previous);
        EXPECT_TRUE(counted) << "loop " << line->loop << " after loop " << previous;
        previous = line->loop;
        pausedBetween = false;
    }
    for (const std::string& text : watch.noMemory()) {
        EXPECT_TRUE(shortOfALargeSize(text)) << "a smaller pair ran short: " << text;
    }

    const auto reading = memory->read();
    ASSERT_TRUE(reading);
    const std::uint64_t bound = baseline + 2 * largestMb * MIB + MARGIN;
    const std::uint64_t settledBound = baseline + 2 * megabytesOf(lastSize) * MIB + MARGIN;
    EXPECT_LE(highest, bound);
    EXPECT_LE(reading->peakWorkingSet, bound);
    EXPECT_LE(settled, settledBound) << "memory did not come back after the stress";

    const DWORD escapeStart = GetTickCount();
    pressEscape(app.mainWindow());
    DWORD waited = 0;
    const bool ended = app.waitForExit(EXIT_TIMEOUT_MS, waited);
    const DWORD escapeMs = GetTickCount() - escapeStart;
    EXPECT_TRUE(ended) << "Escape: the process still runs " << escapeMs << " ms later";

    std::printf(
        "[ stress ] ran %.1f s: %u selection changes (%u size, %u test), %u Pause toggles,"
        " %u memory readings, %zu texts shown\n",
        ranMs / 1000.0, sizeChanges + testChanges, sizeChanges, testChanges, pauseToggles, samples,
        stressEnd - stressMark);
    std::printf("[ stress ] slowest selection round trip %lu ms; answered WM_NULL after %lu ms\n",
                static_cast<unsigned long>(slowestChoiceMs), static_cast<unsigned long>(answerMs));
    std::printf(
        "[ stress ] highest working set %.1f MiB, system peak %.1f MiB, bound %.1f MiB"
        " (baseline %.1f + 2 x %lu MiB + %.0f margin)\n",
        inMib(highest), inMib(reading->peakWorkingSet), inMib(bound), inMib(baseline),
        static_cast<unsigned long>(largestMb), inMib(MARGIN));
    std::printf(
        "[ stress ] after the final choice %.1f MiB, bound %.1f MiB; %zu \"Not enough"
        " memory\" lines\n",
        inMib(settled), inMib(settledBound), watch.noMemory().size());
    std::printf("[ stress ] Escape ended the process after %lu ms%s\n",
                static_cast<unsigned long>(escapeMs), ended ? "" : " (not ended)");
    RecordProperty("selection_changes", static_cast<int>(sizeChanges + testChanges));
    RecordProperty("pause_toggles", static_cast<int>(pauseToggles));
    RecordProperty("highest_working_set_mib", static_cast<int>(inMib(highest)));
    RecordProperty("close_ms", static_cast<int>(escapeMs));
    if (HasFailure()) {
        std::printf("last actions:%s\n", lastOf(actions, 40).c_str());
    }
}
