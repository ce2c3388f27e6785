// What another program can throw at the running dialog: notifications whose
// pointer means nothing here, information requests in a row, and a worker
// held still so that it cannot end. The program keeps running and answering,
// and always ends, with an exit code that tells a normal end from the rest.
#include "tests/common/windows_wait.h"
#include "tests/e2e/process_threads.h"
#include "tests/e2e/quillory_fixture.h"

namespace {

// The program's exit code when its worker did not end in time after a close.
constexpr DWORD WORKER_TIMEOUT_EXIT_CODE = 1246;
// The program waits this long for its worker after the window has gone.
constexpr DWORD WORKER_SHUTDOWN_MS = 3000;

struct CaptionCount {
    const std::wstring* caption;
    int count;
};

BOOL CALLBACK countCaption(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<CaptionCount*>(param);
    wchar_t caption[256] = {};
    GetWindowTextW(window, caption, 256);
    if (*search->caption == caption) ++search->count;
    return TRUE;
}

}  // namespace

class HostileMessageTest : public QuilloryTest {
protected:
    int infoDialogs() const {
        const std::wstring caption = INFO_CAPTION;
        CaptionCount search{&caption, 0};
        EnumThreadWindows(app.uiThread(), countCaption, reinterpret_cast<LPARAM>(&search));
        return search.count;
    }
    HWND waitForInfo() const {
        HWND info = nullptr;
        waitUntil(UI_TIMEOUT_MS, [&] {
            info = findWindow(WindowQuery{INFO_CAPTION, app.uiThread()});
            return info != nullptr && IsWindowVisible(info);
        });
        return info;
    }
    void expectAnswers(const char* when) {
        DWORD elapsed = 0;
        EXPECT_TRUE(app.answers(UI_TIMEOUT_MS, elapsed)) << when << ": the dialog does not answer";
        EXPECT_TRUE(app.running()) << when;
    }
    // WM_NOTIFY with lParam 0x10, posted and sent, as it was seen to crash
    // the program; sent across processes the pointer is not translated either.
    void throwNotifications(HWND window) {
        ASSERT_TRUE(PostMessageA(window, WM_NOTIFY, 0, 0x10));
        DWORD_PTR ignored = 0;
        SendMessageTimeoutA(window, WM_NOTIFY, 0, 0x10, SMTO_ABORTIFHUNG, UI_TIMEOUT_MS, &ignored);
    }
};

TEST_F(HostileMessageTest, NotificationsWithAPointerOfNoUseAreIgnored) {
    ASSERT_TRUE(watch.waitForLoop(1, LINE_TIMEOUT_MS)) << watch.history();
    for (HWND window : {app.mainWindow(), app.item(IDC_LINK), app.item(IDC_TEST_COMBO),
                        app.item(IDC_PAUSE), app.item(IDC_RESULT)}) {
        throwNotifications(window);
    }
    expectAnswers("after the notifications");
    ASSERT_TRUE(watch.waitForNextLine(LINE_TIMEOUT_MS)) << watch.history();

    // The information dialog runs a modal loop of its own.
    ASSERT_TRUE(app.postToMain(WM_SYSCOMMAND, IDM_INFO, 0));
    const HWND info = waitForInfo();
    ASSERT_NE(info, nullptr);
    throwNotifications(info);
    throwNotifications(app.mainWindow());
    expectAnswers("with the information dialog open");
    ASSERT_TRUE(app.click(GetDlgItem(info, IDOK)));
    EXPECT_TRUE(waitUntil(UI_TIMEOUT_MS, [&] { return !IsWindow(info); }));

    expectProcessEndsAfter("Escape", [&] { pressEscape(app.mainWindow()); });
    EXPECT_EQ(app.exitCode(), 0u);
}

TEST_F(HostileMessageTest, InfoRequestsInARowOpenOneDialogAndACancelEndsTheProgram) {
    ASSERT_TRUE(watch.waitForLoop(1, LINE_TIMEOUT_MS)) << watch.history();
    ASSERT_TRUE(app.postToMain(WM_SYSCOMMAND, IDM_INFO, 0));
    ASSERT_TRUE(app.postToMain(WM_SYSCOMMAND, IDM_INFO, 0));
    // One thread, one queue: once this later message has been served, the
    // two requests before it have been too.
    ASSERT_TRUE(PostMessageA(app.item(IDC_SIZE_COMBO), CB_SETCURSEL, 1, 0));
    ASSERT_TRUE(waitUntil(UI_TIMEOUT_MS, [&] { return app.comboSelection(IDC_SIZE_COMBO) == 1; }));
    ASSERT_NE(waitForInfo(), nullptr);
    EXPECT_EQ(infoDialogs(), 1);

    expectProcessEndsAfter("Cancel with the information dialog open",
                           [&] { app.postToMain(WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(app.exitCode(), 0u);
}

TEST_F(HostileMessageTest, AWorkerThatCannotEndGivesTheProcessItsOwnExitCode) {
    ASSERT_TRUE(watch.waitForLoop(1, LINE_TIMEOUT_MS)) << watch.history();
    ASSERT_NE(suspendBusiestThread(app.processId(), app.uiThread()), 0u);
    pressEscape(app.mainWindow());
    DWORD waited = 0;
    ASSERT_TRUE(app.waitForExit(WORKER_SHUTDOWN_MS + EXIT_TIMEOUT_MS, waited))
        << "the process still runs with its worker held";
    std::printf("[ timing ] held worker: process ended %lu ms after Escape\n",
                static_cast<unsigned long>(waited));
    EXPECT_EQ(app.exitCode(), WORKER_TIMEOUT_EXIT_CODE);
}
