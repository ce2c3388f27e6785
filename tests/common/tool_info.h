// Reads a tooltip's tool back, for tests of what the program registered.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>

// The text and rectangle of tool `id` of `window`; false when there is no
// such tool.
inline bool readTool(HWND tooltip, HWND window, UINT id, std::string& text, RECT& rect) {
    char buffer[1024] = {};
    TOOLINFOA info{};
    info.cbSize = TTTOOLINFOA_V2_SIZE;
    info.hwnd = window;
    info.uId = id;
    info.lpszText = buffer;
    if (!SendMessageA(tooltip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&info))) return false;
    text = buffer;
    rect = info.rect;
    return true;
}
