#include "tests/app/dialog_driver.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

void runScripted(const std::function<void()>& runOnUi, const std::wstring& title,
                 const std::function<void(HWND)>& script) {
    const DWORD ui = GetCurrentThreadId();
    std::thread driver([&] {
        HWND window = waitForThreadWindow(ui, title);
        if (window == nullptr) {
            ADD_FAILURE() << "no window appeared";
            return;
        }
        // Sent messages wait until the dialog's initialisation is over.
        SendMessageA(window, WM_NULL, 0, 0);
        script(window);
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    });
    runOnUi();
    driver.join();
}

namespace {

struct WindowSearch {
    std::wstring title;
    HWND found = nullptr;
};

BOOL CALLBACK matchTitle(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    if (wideWindowText(window) != search->title) return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

HWND waitForThreadWindow(DWORD thread, const std::wstring& title, DWORD timeoutMs) {
    WindowSearch search{title};
    waitUntil(
        [&] {
            EnumThreadWindows(thread, matchTitle, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        timeoutMs);
    return search.found;
}

bool waitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(20);
    }
    return true;
}

std::string windowText(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::wstring wideWindowText(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

std::string itemText(HWND dialog, int id) { return windowText(GetDlgItem(dialog, id)); }

std::string waitForCycle(HWND dialog, int cycle, DWORD timeoutMs) {
    const std::string ending = "  / measuring loop:" + std::to_string(cycle);
    std::string line;
    const bool seen = waitUntil(
        [&] {
            line = itemText(dialog, 1000);
            return line.size() > ending.size() &&
                   line.compare(line.size() - ending.size(), ending.size(), ending) == 0;
        },
        timeoutMs);
    return seen ? line : std::string();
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
        char text[512] = {};
        TOOLINFOA info{};
        info.cbSize = TTTOOLINFOA_V2_SIZE;
        info.hwnd = toolOwner;
        info.uId = toolId;
        info.lpszText = text;
        if (SendMessageA(tip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&info))) return text;
    }
    return "<no tool>";
}

void postKey(HWND target, WPARAM key) {
    const UINT scan = MapVirtualKeyA(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    PostMessageA(target, WM_KEYDOWN, key, static_cast<LPARAM>(1 | (scan << 16)));
    PostMessageA(target, WM_KEYUP, key, static_cast<LPARAM>(1 | (scan << 16) | (3u << 30)));
}
