/*
 * Runs the application object and the message box wrapper on the thread's real message queue. A
 * probe application either declines to start or posts a quit message from its start hook, so the
 * value that run returns shows which path was taken.
 */
#include <gtest/gtest.h>

#include <string>

#include "winui/application.h"
#include "winui/message_box.h"

namespace {

class ProbeApplication : public winui::Application {
public:
    bool answer = false;
    int starts = 0;

protected:
    bool startInstance() override {
        ++starts;
        // Waits in the queue until the loop runs, which then ends with 7 as the result of run.
        if (answer) PostQuitMessage(7);
        return answer;
    }
};

TEST(Application, FalseFromStartInstanceEndsAtOnce) {
    ProbeApplication app;
    EXPECT_EQ(winui::Application::current(), &app);
    EXPECT_EQ(app.run(GetModuleHandleA(nullptr)), 0);
    EXPECT_EQ(app.starts, 1);
    EXPECT_EQ(app.name(), "winui_tests");
}

TEST(Application, TrueRunsAMessageLoopUntilQuit) {
    ProbeApplication app;
    app.answer = true;
    EXPECT_EQ(app.run(GetModuleHandleA(nullptr)), 7);
}

TEST(Application, CurrentEndsWithTheObject) {
    { ProbeApplication app; }
    EXPECT_EQ(winui::Application::current(), nullptr);
}

// Closes the message box that the thread is showing and remembers its caption.
std::string seenCaption;

BOOL CALLBACK closeBox(HWND window, LPARAM) {
    char className[32] = {};
    GetClassNameA(window, className, sizeof(className));
    // #32770 is the system's dialog class, which message boxes share; TRUE moves the enumeration
    // on to the next window.
    if (std::string(className) != "#32770" || !IsWindowVisible(window)) return TRUE;
    char caption[128] = {};
    GetWindowTextA(window, caption, sizeof(caption));
    seenCaption = caption;
    PostMessageA(window, WM_COMMAND, IDOK, 0);
    return FALSE;
}

void CALLBACK lookForBox(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(GetCurrentThreadId(), closeBox, 0);
}

TEST(MessageBox, CaptionIsTheModuleName) {
    seenCaption.clear();
    // Without a window the system picks the timer id, so the returned value is the one to kill.
    // The box's own modal loop dispatches the callback.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, lookForBox);
    EXPECT_EQ(winui::messageBox(nullptr, "text", MB_OK | MB_ICONEXCLAMATION), IDOK);
    KillTimer(nullptr, timer);
    EXPECT_EQ(seenCaption, "winui_tests");
}

}  // namespace
