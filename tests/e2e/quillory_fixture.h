// One fresh Quillory.exe per test, found by its title and watched through its
// result line; a test that fails leaves no program running behind it.
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/common/wait.h"
#include "tests/common/windows_wait.h"
#include "tests/e2e/app_driver.h"
#include "tests/e2e/e2e_config.h"
#include "tests/e2e/result_watch.h"

// The dialog's control ids and system menu command, as the user-visible
// contract of the program (not taken from its own header).
constexpr int IDC_RESULT = 1000;
constexpr int IDC_SIZE_COMBO = 1001;
constexpr int IDC_TEST_COMBO = 1002;
constexpr int IDC_PAUSE = 1003;
constexpr int IDC_LINK = 1004;
constexpr int IDC_CREDIT = 1005;
constexpr int IDC_TEST_LABEL = 1006;
constexpr WPARAM IDM_INFO = 0x0010;

constexpr const wchar_t* MAIN_TITLE = L"Calvora_x32";
constexpr const wchar_t* INFO_CAPTION = L"Info \u00FCber Quillory";

// Bounds that only catch hangs; a measuring cycle takes about a second.
constexpr DWORD START_TIMEOUT_MS = 15000;
constexpr DWORD LINE_TIMEOUT_MS = 10000;
constexpr DWORD UI_TIMEOUT_MS = 5000;
constexpr DWORD EXIT_TIMEOUT_MS = 5000;

class QuilloryTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs `close`, then expects the process to end; prints how long it took.
    void expectProcessEndsAfter(const std::string& how, const std::function<void()>& close);
    // Escape, as the keyboard delivers it to the control of `dialog` that has
    // the focus (or to the dialog while the program is not the active one).
    void pressEscape(HWND dialog);

    AppDriver app;
    ResultWatch watch{app, e2eConfig().thousandsSeparator};
    // Set by tests that choose a size whose buffers may not be had.
    bool noMemoryLineAllowed = false;
};
