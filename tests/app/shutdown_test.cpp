// Closing while the worker runs: the window goes at once, the dialog object
// outlives the worker, and the UI thread never deadlocks against a worker
// call into it. Times are printed, not asserted: these machines are shared.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>

#include "app/bench_application.h"
#include "engine/measurement_worker.h"
#include "res/resource.h"
#include "tests/app/app_fixture.h"
#include "engine/catalogue.h"
#include "tests/common/result_line.h"

namespace {

struct CloseTimes {
    DWORD windowGoneMs = 0;    // from the close request until the window is gone
    DWORD workerEndMs = 0;     // from the end of the modal run until the worker returned
    bool workerRanOn = false;  // the worker was still running when the window had gone
};

// Runs the dialog, lets `prepare` bring it into a state, closes it with
// `close`, and measures both steps of the end.
CloseTimes runAndClose(const std::function<void(HWND)>& prepare,
                       const std::function<void(HWND)>& close) {
    BenchDialog dialog(nullptr, usEnglish);
    CloseTimes times;
    bool workerEnded = false;
    runScripted(
        [&] {
            dialog.runModal();
            const DWORD start = GetTickCount();
            workerEnded = dialog.finishWorker();
            times.workerEndMs = GetTickCount() - start;
        },
        MAIN_TITLE_TEXT,
        [&](HWND window) {
            ASSERT_TRUE(waitForCycle(window, 1));
            prepare(window);
            const DWORD start = GetTickCount();
            close(window);
            EXPECT_TRUE(waitUntilGone(window));
            times.windowGoneMs = GetTickCount() - start;
            times.workerRanOn = !waitForWorkerEnd(0);
        });
    EXPECT_TRUE(workerEnded);
    EXPECT_TRUE(waitForWorkerEnd(0));
    std::cout << "  window gone after " << times.windowGoneMs << " ms, worker ended "
              << times.workerEndMs << " ms later\n";
    return times;
}

void nothing(HWND) {}

struct CloseWay {
    const char* name;
    void (*close)(HWND);
};

void PrintTo(const CloseWay& c, std::ostream* out) { *out << c.name; }

class ClosingBy : public ::testing::TestWithParam<CloseWay> {};

TEST_P(ClosingBy, RemovesTheWindowAndEndsTheWorker) { runAndClose(nothing, GetParam().close); }

INSTANTIATE_TEST_SUITE_P(
    Ways, ClosingBy,
    ::testing::Values(
        CloseWay{"EscapeKey", pressEscape},
        CloseWay{"EscButton",
                 [](HWND w) { PostMessageA(GetDlgItem(w, IDCANCEL), BM_CLICK, 0, 0); }},
        CloseWay{"CloseBox", [](HWND w) { PostMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0); }}),
    [](const ::testing::TestParamInfo<CloseWay>& param) { return std::string(param.param.name); });

TEST(Closing, WhilePausedRemovesTheWindowFirstAndThenEndsTheWorker) {
    const CloseTimes times = runAndClose(
        [](HWND window) {
            SendMessageA(GetDlgItem(window, IDC_PAUSE), BM_SETCHECK, BST_CHECKED, 0);
            ASSERT_TRUE(
                waitUntil(LINE_TIMEOUT_MS, [&] { return itemText(window, IDC_RESULT) == "Pause"; }))
                << "the line reads \"" << itemText(window, IDC_RESULT) << "\", not \"Pause\"";
        },
        pressEscape);
    // "Pause" is written just before a one-second sleep that ignores the
    // window: a close that waited for the worker first could not beat it.
    EXPECT_TRUE(times.workerRanOn);
}

TEST(Closing, DuringTheLargestSizeEndsTheWorker) {
    runAndClose(
        [](HWND window) {
            ASSERT_TRUE(waitForCycle(window, 2));
            SendMessageA(GetDlgItem(window, IDC_SIZE_COMBO), CB_SETCURSEL, SIZE_COUNT - 1, 0);
            // Its first line, or the word that the buffers are not to be had.
            std::string line;
            ASSERT_TRUE(waitUntil(30000,
                                  [&] {
                                      line = itemText(window, IDC_RESULT);
                                      return parseNoMemoryLine(line) || loopOf(line) == 1;
                                  }))
                << "neither a first line nor \"Not enough memory\"; the line reads \"" << line
                << '"';
            std::cout << "  at " << SIZE_CHOICES[SIZE_COUNT - 1].text << ": "
                      << itemText(window, IDC_RESULT) << "\n";
        },
        pressEscape);
}

// A window of the UI thread that, on request, cancels the dialog and then
// keeps the thread busy until the worker has finished its cycle and blocks
// in its next call into the dialog.
class BusyUiThread {
public:
    BusyUiThread() {
        WNDCLASSA type{};
        type.lpfnWndProc = proc;
        type.hInstance = GetModuleHandleA(nullptr);
        type.lpszClassName = "QuilloryTestBusy";
        RegisterClassA(&type);
        window = CreateWindowExA(0, type.lpszClassName, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE,
                                 nullptr, type.hInstance, nullptr);
    }
    ~BusyUiThread() { DestroyWindow(window); }

    // Called from the driver thread.
    void cancelThenStall(HWND dialog) {
        PostMessageA(window, WM_APP, 0, reinterpret_cast<LPARAM>(dialog));
    }

    static std::atomic<bool> callWaited;

private:
    static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
        if (msg != WM_APP) return DefWindowProcA(hwnd, msg, wParam, lParam);
        SendMessageA(reinterpret_cast<HWND>(lParam), WM_COMMAND, IDCANCEL, 0);
        // Serve nothing until the worker, done with its cycle, waits in a call.
        const DWORD start = GetTickCount();
        while (!callWaited && !waitForWorkerEnd(0) && GetTickCount() - start < 8000) {
            callWaited = (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) != 0;
            Sleep(10);
        }
        return 0;
    }

    HWND window = nullptr;
};

std::atomic<bool> BusyUiThread::callWaited{false};

TEST(Closing, WhileAWorkerCallWaitsOnTheUiThreadDoesNotDeadlock) {
    // The system may serve the worker's calls inside the Cancel itself, and
    // the worker then ends without ever waiting: try again for the case.
    BusyUiThread::callWaited = false;
    for (int attempt = 0; attempt < 3 && !BusyUiThread::callWaited; ++attempt) {
        BusyUiThread busy;
        runAndClose(nothing, [&](HWND window) { busy.cancelThenStall(window); });
    }
    EXPECT_TRUE(BusyUiThread::callWaited)
        << "the worker was not waiting in a call when the window went";
}

class TestApplication : public BenchApplication {
public:
    using BenchApplication::startInstance;
};

TEST(BenchApplication, RunsTheDialogOwningTheInfoDialogAndEndsAfterEscape) {
    TestApplication app;
    bool result = true;
    const DWORD ui = GetCurrentThreadId();
    runScripted([&] { result = app.startInstance(); }, MAIN_TITLE_TEXT,
                [&](HWND window) {
                    ASSERT_TRUE(waitForCycle(window, 1));
                    PostMessageA(window, WM_SYSCOMMAND, IDM_INFO, 0);
                    HWND info = waitForWindow(UI_TIMEOUT_MS, WindowQuery{INFO_TITLE_TEXT, ui});
                    ASSERT_NE(info, nullptr) << "no information dialog";
                    EXPECT_EQ(GetWindow(info, GW_OWNER), window);
                    postKey(GetDlgItem(info, IDOK), VK_ESCAPE);
                    ASSERT_TRUE(waitUntilGone(info));
                    pressEscape(window);
                    EXPECT_TRUE(waitUntilGone(window));
                });
    EXPECT_FALSE(result);
    EXPECT_TRUE(waitForWorkerEnd(0));
}

TEST(BenchApplication, CancelWhileTheInfoDialogIsOpenEndsBoth) {
    TestApplication app;
    const DWORD ui = GetCurrentThreadId();
    runScripted([&] { app.startInstance(); }, MAIN_TITLE_TEXT,
                [&](HWND window) {
                    PostMessageA(window, WM_SYSCOMMAND, IDM_INFO, 0);
                    HWND info = waitForWindow(UI_TIMEOUT_MS, WindowQuery{INFO_TITLE_TEXT, ui});
                    ASSERT_NE(info, nullptr) << "no information dialog";
                    PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
                    EXPECT_TRUE(waitUntilGone(info));
                    EXPECT_TRUE(waitUntilGone(window));
                });
    EXPECT_TRUE(waitForWorkerEnd(0));
}

}  // namespace
