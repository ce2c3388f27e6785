// The main dialog at work: the worker behind it, the keyboard and the
// system menu, driven from a second thread.
#include <windows.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/app/app_fixture.h"
#include "res/resource.h"

namespace {

HWND focusOf(DWORD thread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

int cycleOf(const std::string& line) {
    const std::string::size_type colon = line.rfind(':');
    return colon == std::string::npos ? -1 : std::atoi(line.c_str() + colon + 1);
}

TEST(BenchDialog, WorkerWritesResultLinesAndFollowsTheTestList) {
    BenchDialog dialog(nullptr, usEnglish);
    runDialog(dialog, [](HWND window) {
        const std::regex form(
            R"(\d+\.\d\d GB / sec\. \([0-9.,]+ Byte / sec\. \)  / measuring loop:1)");
        const std::string first = waitForCycle(window, 1);
        EXPECT_TRUE(std::regex_match(first, form)) << first;

        SendMessageA(GetDlgItem(window, IDC_TEST_COMBO), CB_SETCURSEL, 2, 0);
        EXPECT_TRUE(
            waitUntil([&] { return itemText(window, IDC_TEST_LABEL) == "Copy Memory : "; }));
        EXPECT_FALSE(waitForCycle(window, 1).empty());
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
        EXPECT_TRUE(waitUntil([&] { return dialog.okCount == 1; }));
        SendMessageA(window, WM_NULL, 0, 0);
        EXPECT_TRUE(IsWindow(window));
        EXPECT_EQ(SendMessageA(GetDlgItem(window, IDC_SIZE_COMBO), CB_GETCURSEL, 0, 0), 2);
    });
}

INSTANTIATE_TEST_SUITE_P(FocusedControls, EnterKey,
                         ::testing::Values(IDC_SIZE_COMBO, IDC_TEST_COMBO, IDC_PAUSE));

TEST(BenchDialog, OpensWithTheFocusOnEscAndEnterThereCloses) {
    ProbeDialog dialog(nullptr, usEnglish);
    const DWORD ui = GetCurrentThreadId();
    runDialog(dialog, [&](HWND window) {
        HWND esc = GetDlgItem(window, IDCANCEL);
        EXPECT_EQ(focusOf(ui), esc);
        postKey(esc, VK_RETURN);
        EXPECT_TRUE(waitUntil([&] { return !IsWindow(window); }));
        EXPECT_EQ(dialog.okCount, 0);
    });
}

TEST(BenchDialog, InfoCommandOpensTheInformationDialogWhileMeasuringGoesOn) {
    BenchDialog dialog(nullptr, usEnglish);
    const DWORD ui = GetCurrentThreadId();
    runDialog(dialog, [&](HWND window) {
        ASSERT_FALSE(waitForCycle(window, 1).empty());
        // Any id whose upper bits are IDM_INFO: the system owns the low four.
        for (WPARAM command : {WPARAM{IDM_INFO}, WPARAM{IDM_INFO | 0xF}}) {
            PostMessageA(window, WM_SYSCOMMAND, command, 0);
            HWND info = waitForThreadWindow(ui, INFO_TITLE_TEXT);
            ASSERT_NE(info, nullptr) << command;
            EXPECT_EQ(itemText(info, IDOK), "OK");
            const int before = cycleOf(itemText(window, IDC_RESULT));
            EXPECT_FALSE(waitForCycle(window, before + 1).empty())
                << "no result while the info is open";
            postKey(GetDlgItem(info, IDOK), VK_ESCAPE);
            EXPECT_TRUE(waitUntil([&] { return !IsWindow(info); }));
        }
        EXPECT_TRUE(IsWindow(window));
    });
}

}  // namespace
