// The main dialog at work: the worker behind it, the keyboard and the
// system menu, driven from a second thread.
#include <windows.h>

#include <gtest/gtest.h>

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
