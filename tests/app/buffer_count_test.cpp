// The dialog's worker on real memory behind a counting machine: whatever the
// user does and whenever the dialog is closed, every buffer comes back and
// no more than one pair is held at a time.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <random>

#include "engine/catalogue.h"
#include "engine/measurement_worker.h"
#include "res/resource.h"
#include "tests/app/app_fixture.h"
#include "tests/common/catalogue_rows.h"
#include "tests/common/counting_environment.h"
#include "tests/common/result_line.h"

namespace {

// Holds the worker at one point until the test lets it go; never for more
// than a few seconds, so a failing test cannot hang.
class Gate {
public:
    // Affects only the next passThrough. Until it is called the worker runs on freely, so a test
    // can install the hook before the dialog opens and choose the moment later.
    void arm() { armed = true; }

    // On the worker's thread.
    void passThrough() {
        // The exchange clears the flag in one step, so one arming holds the worker once and its
        // later passes go straight through.
        if (!armed.exchange(false)) return;
        std::unique_lock<std::mutex> lock(mutex);
        reached = true;
        changed.notify_all();
        // The wait gives up the mutex, which lets waitReached and open in. The predicate also
        // covers an open that came before the wait.
        changed.wait_for(lock, std::chrono::seconds(5), [this] { return opened; });
    }

    // False means the worker did not arrive within 20 seconds. Nothing sets reached or opened
    // back, so each hold needs a fresh Gate.
    bool waitReached() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [this] { return reached; });
    }

    void open() {
        std::lock_guard<std::mutex> lock(mutex);
        opened = true;
        changed.notify_all();
    }

private:
    std::atomic<bool> armed{false};
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false;
    bool opened = false;
};

void select(HWND window, int combo, int index) {
    // CB_SETCURSEL sends the dialog no CBN_SELCHANGE, so the new row takes effect only when the
    // dialog reads the list itself.
    SendMessageA(GetDlgItem(window, combo), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void expectEverythingBack(const CountingEnvironment& machine, int largestSize) {
    // Call this after runDialog has returned: by then the worker has been waited for, while
    // earlier it could still hold buffers.
    const CountingEnvironment::Counts counts = machine.counts();
    std::cout << "  " << counts.obtains << " blocks obtained, " << counts.refusals
              << " refused, highest held " << counts.peakBytes / (1024 * 1024) << " MB\n";
    // One pair at least; without this the balance checks below would pass for a worker that
    // obtained nothing.
    EXPECT_GE(counts.obtains, 2);
    EXPECT_EQ(counts.releases, counts.obtains);
    EXPECT_EQ(counts.strayReleases, 0);
    EXPECT_EQ(counts.liveBlocks, 0u);
    EXPECT_EQ(counts.liveBytes, 0u);
    // Two buffers of the largest size chosen. Holding on to that pair while obtaining another
    // would exceed this.
    EXPECT_LE(counts.peakBytes, 2ull * bufferBytesFor(SIZE_CHOICES[largestSize].megabytes));
}

// Closes the dialog while the worker is held at `gate`, then lets it go: the
// window must be gone before the worker is through.
void closeWhileHeld(HWND window, Gate& gate) {
    ASSERT_TRUE(gate.waitReached()) << "the worker did not come to the point held";
    pressEscape(window);
    EXPECT_TRUE(waitUntilGone(window));
    // A timeout of 0 only asks. The gate is still shut here, so the worker must not have ended.
    EXPECT_FALSE(waitForWorkerEnd(0)) << "the close waited for the worker";
    gate.open();
}

TEST(BufferCount, RandomSelectionsAndPauseLeaveNothingBehind) {
    CountingEnvironment machine(systemEnvironment());
    BenchDialog dialog(nullptr, usEnglish, machine);
    // The script changes this and the next counter on the driver thread. They can be read after
    // runDialog because it joins that thread first.
    int largestSize = DEFAULT_SIZE_INDEX;
    int changes = 0;
    runDialog(dialog, [&](HWND window) {
        ASSERT_TRUE(waitForCycle(window, 1));
        std::mt19937 random(20261218);
        const DWORD start = GetTickCount();
        // The unsigned difference stays right even when the tick count wraps to 0 during the loop.
        while (GetTickCount() - start < 6000) {
            Sleep(std::uniform_int_distribution<DWORD>(10, 200)(random));
            // A test, a size, or Pause, which has two chances.
            const int choice =
                std::uniform_int_distribution<int>(0, TEST_COUNT + SIZE_COUNT + 1)(random);
            // With 8 tests and 5 sizes, say, 0 to 7 would pick a test, 8 to 12 the size rows 0 to
            // 4, and 13 and 14 Pause.
            if (choice < TEST_COUNT) {
                select(window, IDC_TEST_COMBO, choice);
            } else if (choice < TEST_COUNT + SIZE_COUNT) {
                const int size = choice - TEST_COUNT;
                select(window, IDC_SIZE_COMBO, size);
                // Compares megabytes rather than rows, so the order of the size table does not
                // matter.
                if (SIZE_CHOICES[size].megabytes > SIZE_CHOICES[largestSize].megabytes) {
                    largestSize = size;
                }
            } else {
                HWND pause = GetDlgItem(window, IDC_PAUSE);
                const bool checked = SendMessageA(pause, BM_GETCHECK, 0, 0) == BST_CHECKED;
                SendMessageA(pause, BM_SETCHECK, checked ? BST_UNCHECKED : BST_CHECKED, 0);
            }
            ++changes;
        }
        // The loop may end with Pause checked, which could keep the awaited line from coming.
        SendMessageA(GetDlgItem(window, IDC_PAUSE), BM_SETCHECK, BST_UNCHECKED, 0);
        select(window, IDC_SIZE_COMBO, sizeRow(1));
        EXPECT_TRUE(waitForCycle(window, 1, 30000));
        pressEscape(window);
    });
    std::cout << "  " << changes << " changes, largest size " << SIZE_CHOICES[largestSize].text
              << "\n";
    expectEverythingBack(machine, largestSize);
}

TEST(BufferCount, ClosingWhileAPassIsUnderWayLeavesNothingBehind) {
    CountingEnvironment machine(systemEnvironment());
    Gate gate;
    // The hook refers to the gate, so the gate must outlive the worker's use of it. The dialog is
    // declared after both and destroyed before them.
    machine.beforePass = [&](Kernel, std::uint32_t) { gate.passThrough(); };
    BenchDialog dialog(nullptr, usEnglish, machine);
    constexpr int THOUSAND = sizeRow(1000);
    int size = THOUSAND;
    runDialog(dialog, [&](HWND window) {
        ASSERT_TRUE(waitForCycle(window, 1));
        select(window, IDC_TEST_COMBO, firstTestRowWith(Kernel::Copy));
        // A 1000 MB copy when its buffers can be had, else a 100 MB one.
        const std::string before = itemText(window, IDC_RESULT);
        select(window, IDC_SIZE_COMBO, size);
        std::string line;
        // Cycle 1 alone proves nothing, as the old line may be a first line too; it must also
        // differ from the text read before the change.
        ASSERT_TRUE(waitUntil(30000,
                              [&] {
                                  line = itemText(window, IDC_RESULT);
                                  return line != before &&
                                         (parseNoMemoryLine(line) || loopOf(line) == 1);
                              }))
            << "neither a first line nor \"Not enough memory\"; the line reads \"" << line << '"';
        if (parseNoMemoryLine(line)) {
            size = sizeRow(100);
            select(window, IDC_SIZE_COMBO, size);
            ASSERT_TRUE(waitForCycle(window, 1, 30000));
        }
        std::cout << "  closing during a copy of " << SIZE_CHOICES[size].text << "\n";
        // Armed only once the chosen size is being measured, so the hold falls on a pass of that
        // size.
        gate.arm();
        closeWhileHeld(window, gate);
    });
    // Stays at 1000 MB even after the fallback to 100: one large buffer may have been held when
    // the second was refused, and that alone exceeds two of 100 MB.
    expectEverythingBack(machine, THOUSAND);
}

TEST(BufferCount, ClosingWhileBuffersAreObtainedLeavesNothingBehind) {
    CountingEnvironment machine(systemEnvironment());
    Gate gate;
    machine.beforeObtain = [&](std::uint32_t) { gate.passThrough(); };
    BenchDialog dialog(nullptr, usEnglish, machine);
    runDialog(dialog, [&](HWND window) {
        ASSERT_TRUE(waitForCycle(window, 1));
        // Arm before selecting, or the worker could obtain the new buffers before the gate is
        // ready. The first buffers are already there, since a cycle has been seen.
        gate.arm();
        select(window, IDC_SIZE_COMBO, sizeRow(10));
        closeWhileHeld(window, gate);
    });
    expectEverythingBack(machine, DEFAULT_SIZE_INDEX);
}

}  // namespace
