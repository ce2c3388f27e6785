// Brings the running Quillory.exe into the states the screenshots show:
//   screenshot_helper wait | small | pause | info | close-info | minimize |
//                     restore | link | below | close
// "wait" returns once a result line is shown, "small" chooses 1 MB and
// returns at its third line, "pause" once "Pause" is shown; "link" and
// "below" print where the pointer is to go (x y): onto the link, and off the
// window. Exit code 0 when done, 1 with a message when a window or line did
// not come in time.
#include <windows.h>

#include <cstdio>
#include <string>

#include "res/resource.h"
#include "tests/common/result_line.h"
#include "tests/common/wait.h"
#include "tests/common/windows_wait.h"

namespace {

constexpr DWORD WINDOW_TIMEOUT_MS = 10000;
constexpr DWORD LINE_TIMEOUT_MS = 15000;
const std::wstring MAIN_TITLE = L"Calvora_x32";
const std::wstring INFO_TITLE = L"Info \u00fcber Quillory";

std::string resultLine(HWND window) {
    char text[256] = {};
    GetWindowTextA(GetDlgItem(window, IDC_RESULT), text, sizeof text);
    return text;
}

HWND infoWindow() {
    const HWND info = waitForWindow(WINDOW_TIMEOUT_MS, WindowQuery{INFO_TITLE});
    if (info == nullptr) {
        std::printf("no information dialog within %lu ms\n",
                    static_cast<unsigned long>(WINDOW_TIMEOUT_MS));
    }
    return info;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    HWND window = waitForWindow(WINDOW_TIMEOUT_MS, WindowQuery{MAIN_TITLE});
    if (window == nullptr) {
        std::printf("no main window within %lu ms\n",
                    static_cast<unsigned long>(WINDOW_TIMEOUT_MS));
        return 1;
    }
    if (command == "wait") {
        std::string line;
        if (!waitUntil(LINE_TIMEOUT_MS, [&] {
                line = resultLine(window);
                return parseResultLineOfAnyLocale(line).has_value();
            })) {
            std::printf("no result line within %lu ms; the line reads \"%s\"\n",
                        static_cast<unsigned long>(LINE_TIMEOUT_MS), line.c_str());
            return 1;
        }
        std::printf("%s\n", line.c_str());
    } else if (command == "pause") {
        SendMessageA(GetDlgItem(window, IDC_PAUSE), BM_CLICK, 0, 0);
        if (!waitUntil(LINE_TIMEOUT_MS, [&] { return resultLine(window) == "Pause"; })) {
            std::printf("no \"Pause\" within %lu ms\n",
                        static_cast<unsigned long>(LINE_TIMEOUT_MS));
            return 1;
        }
        std::printf("%s\n", resultLine(window).c_str());
    } else if (command == "small") {
        // The smallest size: the fastest figures, the widest line.
        HWND sizes = GetDlgItem(window, IDC_SIZE_COMBO);
        SendMessageA(sizes, CB_SETCURSEL, 0, 0);
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_SIZE_COMBO, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(sizes));
        if (!waitUntil(LINE_TIMEOUT_MS, [&] { return loopOf(resultLine(window)) >= 3; })) {
            std::printf("no third line within %lu ms\n",
                        static_cast<unsigned long>(LINE_TIMEOUT_MS));
            return 1;
        }
        std::printf("%s\n", resultLine(window).c_str());
    } else if (command == "link" || command == "below") {
        // Where the pointer is to go, in the desktop's coordinates: the
        // link's centre, or straight below the dialog.
        RECT link{}, dialog{};
        GetWindowRect(GetDlgItem(window, IDC_LINK), &link);
        GetWindowRect(window, &dialog);
        const long x = (link.left + link.right) / 2;
        const long y = command == "link" ? (link.top + link.bottom) / 2 : dialog.bottom + 40;
        std::printf("%ld %ld\n", x, y);
    } else if (command == "info") {
        PostMessageA(window, WM_SYSCOMMAND, IDM_INFO, 0);
        if (infoWindow() == nullptr) return 1;
    } else if (command == "close-info") {
        const HWND info = infoWindow();
        if (info == nullptr) return 1;
        PostMessageA(info, WM_COMMAND, IDOK, 0);
    } else if (command == "minimize" || command == "restore") {
        PostMessageA(window, WM_SYSCOMMAND, command == "minimize" ? SC_MINIMIZE : SC_RESTORE, 0);
    } else if (command == "close") {
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    } else {
        std::puts(
            "usage: screenshot_helper wait|small|pause|info|close-info|minimize|restore|link|below|"
            "close");
        return 2;
    }
    return 0;
}
