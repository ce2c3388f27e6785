/*
 * Lets a second thread operate a dialog that is running modally on the calling thread. In
 * runScripted the driver thread waits for the window, runs the script and posts a Cancel, while
 * the calling thread stays in the modal run and then joins the driver. Scripts build on the
 * helpers for reading texts, polling for changes and posting keys, which work from window handles
 * and keep no state between calls.
 */
#include "tests/app/dialog_driver.h"

#include <commctrl.h>

#include <thread>
#include <vector>

#include "res/resource.h"
#include "tests/common/result_line.h"
#include "tests/common/tool_info.h"

namespace {

// Returning TRUE continues the enumeration, so each window it finds gets a Cancel.
BOOL CALLBACK cancel(HWND window, LPARAM) {
    PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

}  // namespace

void runScripted(const std::function<void()>& runOnUi, const std::wstring& title,
                 const std::function<void(HWND)>& script) {
    // Taken before the driver starts; inside the lambda it would be the driver's own id.
    const DWORD ui = GetCurrentThreadId();
    std::thread driver([&] {
        HWND window = waitForWindow(UI_TIMEOUT_MS, WindowQuery{title, ui});
        if (window == nullptr) {
            ADD_FAILURE() << "no window titled \"" << title << "\" within " << UI_TIMEOUT_MS
                          << " ms";
            // Whatever the thread opened instead must not keep the test waiting.
            EnumThreadWindows(ui, cancel, 0);
            return;
        }
        // Sent messages wait until the dialog's initialisation is over.
        SendMessageA(window, WM_NULL, 0, 0);
        script(window);
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    });
    runOnUi();
    // The driver uses references to this call's arguments and locals, so it must end before they
    // go.
    driver.join();
}

std::string windowText(HWND window) {
    // Longer texts are cut to 511 characters. The zeroed buffer yields an empty string if the read
    // fails.
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string itemText(HWND dialog, int id) { return windowText(GetDlgItem(dialog, id)); }

testing::AssertionResult waitForCycle(HWND dialog, int cycle, DWORD timeoutMs) {
    std::string line;
    if (waitUntil(timeoutMs, [&] {
            line = itemText(dialog, IDC_RESULT);
            // The match is exact: waiting for cycle 2 when the line already reads 3 runs into the
            // timeout unless the count starts again.
            return loopOf(line) == cycle;
        })) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "no result line of cycle " << cycle << " within "
                                       << timeoutMs << " ms; the line reads \"" << line << '"';
}

testing::AssertionResult waitUntilGone(HWND window, DWORD timeoutMs) {
    if (waitUntil(timeoutMs, [&] { return !IsWindow(window); })) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "window \"" << windowText(window) << "\" still there " << timeoutMs << " ms later";
}

namespace {

BOOL CALLBACK collectToolTips(HWND window, LPARAM param) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (lstrcmpiA(name, TOOLTIPS_CLASSA) == 0)
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
}

}  // namespace

std::string toolTipText(DWORD thread, HWND toolOwner, UINT toolId) {
    std::vector<HWND> tips;
    EnumThreadWindows(thread, collectToolTips, reinterpret_cast<LPARAM>(&tips));
    for (HWND tip : tips) {
        std::string text;
        RECT rect{};
        if (readTool(tip, toolOwner, toolId, text, rect)) return text;
    }
    // Tells a missing tool apart from one whose text is empty.
    return "<no tool>";
}

void postKey(HWND target, WPARAM key) {
    const UINT scan = MapVirtualKeyA(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    // Bit 0 is a repeat count of 1 and the scan code starts at bit 16; the release also sets bits
    // 30 and 31. Escape, scan code 1, gives 0x00010001 and 0xC0010001. Posting puts the keys
    // through the dialog's message loop, which sending would bypass.
    PostMessageA(target, WM_KEYDOWN, key, static_cast<LPARAM>(1 | (scan << 16)));
    PostMessageA(target, WM_KEYUP, key, static_cast<LPARAM>(1 | (scan << 16) | (3u << 30)));
}
