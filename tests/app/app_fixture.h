// What the dialog tests share: the window titles, fake user languages, a
// dialog that counts its OK commands, and a modal run driven from a second
// thread that ends the way the application ends it.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

#include "app/bench_dialog.h"
#include "tests/app/dialog_driver.h"

inline const std::wstring MAIN_TITLE_TEXT = L"Calvora_x32";
inline const std::wstring INFO_TITLE_TEXT = L"Info \u00fcber Quillory";

inline LANGID swissGerman() { return MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN_SWISS); }
inline LANGID usEnglish() { return MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US); }

// Counts the OK commands that reach the dialog, then lets it handle them.
class ProbeDialog : public BenchDialog {
public:
    using BenchDialog::BenchDialog;
    std::atomic<int> okCount{0};

protected:
    void onOk() override {
        ++okCount;
        BenchDialog::onOk();
    }
};

// Escape as the keyboard delivers it, to the focused ESC button.
inline void pressEscape(HWND window) { postKey(GetDlgItem(window, IDCANCEL), VK_ESCAPE); }

// Opens `dialog` modally, runs `script` against it, and afterwards waits for
// the worker as the application does.
inline void runDialog(BenchDialog& dialog, const std::function<void(HWND)>& script) {
    bool workerEnded = false;
    runScripted(
        [&] {
            dialog.runModal();
            workerEnded = dialog.finishWorker();
        },
        MAIN_TITLE_TEXT, script);
    EXPECT_TRUE(workerEnded);
}
