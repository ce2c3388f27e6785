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

#include "tests/common/counting_environment.h"
#include "tests/app/app_fixture.h"
#include "engine/catalogue.h"
#include "engine/measurement_worker.h"
#include "res/resource.h"

namespace {

// Holds the worker at one point until the test lets it go; never for more
// than a few seconds, so a failing test cannot hang.
class Gate {
public:
    void arm() { armed = true; }

    // On the worker's thread.
    void passThrough() {
        if (!armed.exchange(false)) return;
        std::unique_lock<std::mutex> lock(mutex);
        reached = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(5), [this] { return opened; });
    }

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
    SendMessageA(GetDlgItem(window, combo), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void expectEverythingBack(const CountingEnvironment& machine, int largestSize) {
    const CountingEnvironment::Counts counts = machine.counts();
    std::cout << "  " << counts.obtains << " blocks obtained, " << counts.refusals
              << " refused, highest held " << counts.peakBytes / (1024 * 1024) << " MB\n";
    EXPECT_GE(counts.obtains, 2);
    EXPECT_EQ(counts.releases, counts.obtains);
    EXPECT_EQ(counts.strayReleases, 0);
    EXPECT_EQ(counts.liveBlocks, 0u);
    EXPECT_EQ(counts.liveBytes, 0u);
    EXPECT_LE(counts.peakBytes, 2ull * bufferBytesFor(SIZE_CHOICES[largestSize].megabytes));
}

// Closes the dialog while the worker is held at `gate`, then lets it go: the
// window must be gone before the worker is through.
void closeWhileHeld(HWND window, Gate& gate) {
    ASSERT_TRUE(gate.waitReached());
    pressEscape(window);
    EXPECT_TRUE(waitUntil([&] { return !IsWindow(window); }));
    EXPECT_FALSE(waitForWorkerEnd(0)) << "the close waited for the worker";
    gate.open();
}

TEST(BufferCount, RandomSelectionsAndPauseLeaveNothingBehind) {
    CountingEnvironment machine(systemEnvironment());
    BenchDialog dialog(nullptr, usEnglish, machine);
    int largestSize = DEFAULT_SIZE_INDEX;
    int changes = 0;
    runDialog(dialog, [&](HWND window) {
        ASSERT_FALSE(waitForCycle(window, 1).empty());
        std::mt19937 random(20261218);
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < 6000) {
            Sleep(std::uniform_int_distribution<DWORD>(10, 200)(random));
            const int choice = std::uniform_int_distribution<int>(0, 9)(random);
            if (choice < 4) {
                select(window, IDC_TEST_COMBO, choice);
            } else if (choice < 8) {
                select(window, IDC_SIZE_COMBO, choice - 4);
                largestSize = std::max(largestSize, choice - 4);
            } else {
                HWND pause = GetDlgItem(window, IDC_PAUSE);
                const bool checked = SendMessageA(pause, BM_GETCHECK, 0, 0) == BST_CHECKED;
                SendMessageA(pause, BM_SETCHECK, checked ? BST_UNCHECKED : BST_CHECKED, 0);
            }
            ++changes;
        }
        SendMessageA(GetDlgItem(window, IDC_PAUSE), BM_SETCHECK, BST_UNCHECKED, 0);
        select(window, IDC_SIZE_COMBO, 0);
        EXPECT_FALSE(waitForCycle(window, 1, 30000).empty()) << itemText(window, IDC_RESULT);
        pressEscape(window);
    });
    std::cout << "  " << changes << " changes, largest size " << SIZE_CHOICES[largestSize].text
              << "\n";
    expectEverythingBack(machine, largestSize);
}

TEST(BufferCount, ClosingWhileAPassIsUnderWayLeavesNothingBehind) {
    CountingEnvironment machine(systemEnvironment());
    Gate gate;
    machine.beforePass = [&](Kernel, std::uint32_t) { gate.passThrough(); };
    BenchDialog dialog(nullptr, usEnglish, machine);
    int size = SIZE_COUNT - 1;
    runDialog(dialog, [&](HWND window) {
        ASSERT_FALSE(waitForCycle(window, 1).empty());
        select(window, IDC_TEST_COMBO, 2);
        // The largest copy when its buffers can be had, else the next size.
        const std::string before = itemText(window, IDC_RESULT);
        select(window, IDC_SIZE_COMBO, size);
        ASSERT_TRUE(waitUntil(
            [&] {
                const std::string line = itemText(window, IDC_RESULT);
                return line != before && (line.rfind("Not enough memory", 0) == 0 ||
                                          line.find("loop:1") != std::string::npos);
            },
            30000));
        if (itemText(window, IDC_RESULT).rfind("Not enough memory", 0) == 0) {
            select(window, IDC_SIZE_COMBO, --size);
            ASSERT_FALSE(waitForCycle(window, 1, 30000).empty());
        }
        std::cout << "  closing during a copy of " << SIZE_CHOICES[size].text << "\n";
        gate.arm();
        closeWhileHeld(window, gate);
    });
    expectEverythingBack(machine, SIZE_COUNT - 1);
}

TEST(BufferCount, ClosingWhileBuffersAreObtainedLeavesNothingBehind) {
    CountingEnvironment machine(systemEnvironment());
    Gate gate;
    machine.beforeObtain = [&](std::uint32_t) { gate.passThrough(); };
    BenchDialog dialog(nullptr, usEnglish, machine);
    runDialog(dialog, [&](HWND window) {
        ASSERT_FALSE(waitForCycle(window, 1).empty());
        gate.arm();
        select(window, IDC_SIZE_COMBO, 1);
        closeWhileHeld(window, gate);
    });
    expectEverythingBack(machine, DEFAULT_SIZE_INDEX);
}

}  // namespace
