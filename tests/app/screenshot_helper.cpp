// Brings the running Quillory.exe into the states the screenshots show:
//   screenshot_helper wait | small | pause | info | close-info | minimize |
//                     restore | link | below | close
// "wait" returns once a result line is shown, "small" chooses 1 MB and
// returns at its third line, "pause" once "Pause" is shown; "link"
// and "below" print where the pointer is to go (x y): onto the link, and off
// the window. Exit code 0 when done.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "res/resource.h"

namespace {

HWND findWindow(const wchar_t* title) {
    for (int i = 0; i < 200; ++i) {
        if (HWND window = FindWindowW(nullptr, title)) return window;
        Sleep(50);
    }
    return nullptr;
}

std::string resultLine(HWND window) {
    char text[256] = {};
    GetWindowTextA(GetDlgItem(window, IDC_RESULT), text, sizeof text);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    HWND window = findWindow(L"Calvora_x32");
    if (window == nullptr) {
        std::puts("no main window");
        return 1;
    }
    if (command == "wait") {
        for (int i = 0; i < 300 && resultLine(window).find("measuring loop") == std::string::npos;
             ++i)
            Sleep(50);
        std::printf("%s\n", resultLine(window).c_str());
    } else if (command == "pause") {
        SendMessageA(GetDlgItem(window, IDC_PAUSE), BM_CLICK, 0, 0);
        for (int i = 0; i < 300 && resultLine(window) != "Pause"; ++i) Sleep(50);
        std::printf("%s\n", resultLine(window).c_str());
    } else if (command == "small") {
        // The smallest size: the fastest figures, the widest line.
        HWND sizes = GetDlgItem(window, IDC_SIZE_COMBO);
        SendMessageA(sizes, CB_SETCURSEL, 0, 0);
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_SIZE_COMBO, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(sizes));
        for (int i = 0; i < 300 && resultLine(window).find("loop:3") == std::string::npos; ++i)
            Sleep(50);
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
        if (findWindow(L"Info \u00fcber Quillory") == nullptr) return 1;
    } else if (command == "close-info") {
        PostMessageA(findWindow(L"Info \u00fcber Quillory"), WM_COMMAND, IDOK, 0);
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
