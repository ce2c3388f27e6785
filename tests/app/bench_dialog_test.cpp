// The main dialog at work: the worker behind it, the keyboard and the
// system menu, driven from a second thread.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "engine/catalogue.h"
#include "res/resource.h"
#include "tests/app/app_fixture.h"
#include "tests/common/catalogue_rows.h"
#include "tests/common/result_line.h"

namespace {

HWND focusOf(DWORD thread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

TEST(BenchDialog, WorkerWritesResultLinesAndFollowsTheTestList) {
    BenchDialog dialog(nullptr, usEnglish);
    runDialog(dialog, [](HWND window) {
        ASSERT_TRUE(waitForCycle(window, 1));

        const int copy = firstTestRowWith(Kernel::Copy);
        const std::string label = testLabelFor(TEST_KINDS[copy].text);
        SendMessageA(GetDlgItem(window, IDC_TEST_COMBO), CB_SETCURSEL, copy, 0);
        EXPECT_TRUE(
            waitUntil(LINE_TIMEOUT_MS, [&] { return itemText(window, IDC_TEST_LABEL) == label; }))
            << "the label reads \"" << itemText(window, IDC_TEST_LABEL) << "\", not \"" << label
            << '"';
        EXPECT_TRUE(waitForCycle(window, 1));
    });
}

// Enter goes to the hidden default OK button, which must not close the dialog.
class EnterKey : public ::testing::TestWithParam<int> {};

TEST_P(EnterKey, OnAListOrPauseLeavesTheDialogOpen) {
    ProbeDialog dialog(nullptr, usEnglish);
    const DWORD ui = GetCurrentThreadId();
    runDialog(dialog, [&](HWND window) {
        HWND control = GetDlgItem(window, GetParam());
        SendMessageA(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
        ASSERT_EQ(focusOf(ui), control);
        postKey(control, VK_RETURN);
        EXPECT_TRUE(waitUntil(UI_TIMEOUT_MS, [&] { return dialog.okCount == 1; }))
            << dialog.okCount << " OK commands arrived, not one";
        SendMessageA(window, WM_NULL, 0, 0);
        EXPECT_TRUE(IsWindow(window));
        EXPECT_EQ(SendMessageA(GetDlgItem(window, IDC_SIZE_COMBO), CB_GETCURSEL, 0, 0),
                  DEFAULT_SIZE_INDEX);
    });
}

std::string controlName(const ::testing::TestParamInfo<int>& param) {
    switch (param.param) {
    case IDC_SIZE_COMBO: return "OnTheSizeList";
    case IDC_TEST_COMBO: return "OnTheTestList";
    case IDC_PAUSE: return "OnThePauseBox";
    }
    return "OnControl" + std::to_string(param.param);
}

INSTANTIATE_TEST_SUITE_P(FocusedControls, EnterKey,
                         ::testing::Values(IDC_SIZE_COMBO, IDC_TEST_COMBO, IDC_PAUSE), controlName);

TEST(BenchDialog, OpensWithTheFocusOnEscAndEnterThereCloses) {
    ProbeDialog dialog(nullptr, usEnglish);
    const DWORD ui = GetCurrentThreadId();
    runDialog(dialog, [&](HWND window) {
        HWND esc = GetDlgItem(window, IDCANCEL);
        EXPECT_EQ(focusOf(ui), esc);
        postKey(esc, VK_RETURN);
        EXPECT_TRUE(waitUntilGone(window));
        EXPECT_EQ(dialog.okCount, 0);
    });
}

TEST(BenchDialog, InfoCommandOpensTheInformationDialogWhileMeasuringGoesOn) {
    BenchDialog dialog(nullptr, usEnglish);
    const DWORD ui = GetCurrentThreadId();
    runDialog(dialog, [&](HWND window) {
        ASSERT_TRUE(waitForCycle(window, 1));
        // Any id whose upper bits are IDM_INFO: the system owns the low four.
        for (WPARAM command : {WPARAM{IDM_INFO}, WPARAM{IDM_INFO | 0xF}}) {
            PostMessageA(window, WM_SYSCOMMAND, command, 0);
            HWND info = waitForWindow(UI_TIMEOUT_MS, WindowQuery{INFO_TITLE_TEXT, ui});
            ASSERT_NE(info, nullptr) << "no information dialog for command " << command;
            EXPECT_EQ(itemText(info, IDOK), "OK");
            const int before = loopOf(itemText(window, IDC_RESULT));
            EXPECT_TRUE(waitForCycle(window, before + 1)) << "while the information is open";
            postKey(GetDlgItem(info, IDOK), VK_ESCAPE);
            EXPECT_TRUE(waitUntilGone(info));
        }
        EXPECT_TRUE(IsWindow(window));
    });
}

// Minimised as far as its paint can tell, with the icon's drawing recorded.
class IconicDialog : public BenchDialog {
public:
    using BenchDialog::BenchDialog;
    std::atomic<bool> iconic{false};
    std::atomic<int> drawings{0};
    std::atomic<HDC> lastDc{nullptr};
    std::atomic<int> lastX{0}, lastY{0};
    std::atomic<HICON> lastIcon{nullptr};

protected:
    bool isMinimised() const override { return iconic; }
    void drawIcon(HDC dc, int x, int y, HICON icon) override {
        lastDc = dc;
        lastX = x;
        lastY = y;
        lastIcon = icon;
        ++drawings;
    }
};

// Gives the window a client area of this size and paints it at once.
void resizeClientAndPaint(HWND window, int width, int height) {
    RECT outer{}, client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    const int frameX = (outer.right - outer.left) - client.right;
    const int frameY = (outer.bottom - outer.top) - client.bottom;
    SetWindowPos(window, nullptr, 0, 0, width + frameX, height + frameY,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
}

// Odd sizes, where the icon's centring rounds: with the + 1 the extra pixel
// goes to the left and top margins.
TEST(BenchDialog, MinimisedPaintCentresTheApplicationIconInTheClientArea) {
    IconicDialog dialog(nullptr, usEnglish);
    runDialog(dialog, [&](HWND window) {
        dialog.iconic = true;
        const int drawnBefore = dialog.drawings;
        resizeClientAndPaint(window, 301, 121);
        RECT client{};
        GetClientRect(window, &client);
        ASSERT_EQ(client.right, 301);
        ASSERT_EQ(client.bottom, 121);
        ASSERT_TRUE(waitUntil(UI_TIMEOUT_MS, [&] { return dialog.drawings > drawnBefore; }))
            << "no icon drawn";
        EXPECT_NE(dialog.lastDc.load(), nullptr);
        EXPECT_EQ(dialog.lastIcon.load(), dialog.icon());
        EXPECT_NE(dialog.icon(), nullptr);
        EXPECT_EQ(dialog.lastX, (301 - GetSystemMetrics(SM_CXICON) + 1) / 2);
        EXPECT_EQ(dialog.lastY, (121 - GetSystemMetrics(SM_CYICON) + 1) / 2);

        // Not minimised: the system paints, and no icon is drawn.
        dialog.iconic = false;
        const int drawnIconic = dialog.drawings;
        resizeClientAndPaint(window, 299, 119);
        SendMessageA(window, WM_NULL, 0, 0);
        EXPECT_EQ(dialog.drawings, drawnIconic);
    });
}

BOOL CALLBACK countInfo(HWND window, LPARAM count) {
    if (wideWindowText(window) == INFO_TITLE_TEXT) ++*reinterpret_cast<int*>(count);
    return TRUE;
}

int infoDialogsOf(DWORD thread) {
    int count = 0;
    EnumThreadWindows(thread, countInfo, reinterpret_cast<LPARAM>(&count));
    return count;
}

// Requests in a row, as another program can post them: one information
// dialog, and a Cancel ends it together with the main one.
TEST(BenchDialog, InfoRequestsInARowOpenOneDialogThatACancelEndsWithTheMain) {
    ProbeDialog dialog(nullptr, usEnglish);
    const DWORD ui = GetCurrentThreadId();
    runDialog(dialog, [&](HWND window) {
        PostMessageA(window, WM_SYSCOMMAND, IDM_INFO, 0);
        PostMessageA(window, WM_SYSCOMMAND, IDM_INFO, 0);
        // Served in the order posted: once the OK is counted, both requests were.
        PostMessageA(window, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(waitUntil(UI_TIMEOUT_MS, [&] { return dialog.okCount == 1; }));
        EXPECT_EQ(infoDialogsOf(ui), 1);

        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
        const bool allGone =
            waitUntil(UI_TIMEOUT_MS, [&] { return infoDialogsOf(ui) == 0 && !IsWindow(window); });
        EXPECT_TRUE(allGone) << infoDialogsOf(ui) << " information dialog(s) left open";
        // Whatever is left would keep the modal run going: close it for the next test.
        while (HWND info = findWindow(WindowQuery{INFO_TITLE_TEXT, ui}))
            SendMessageA(info, WM_COMMAND, IDCANCEL, 0);
    });
}

}  // namespace
