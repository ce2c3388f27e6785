/*
 * Wraps a tooltip window that serves rectangular areas of other windows. After create(), addTool()
 * registers an area, and relayEvent() must pass on that window's mouse messages, since the tools
 * are added without the flag that makes the tooltip watch the window itself.
 */
#include "winui/tooltip.h"

#include <commctrl.h>

#include "winui/application.h"

namespace winui {

namespace {

// The version-2 size: comctl32 before version 6 refuses a larger one.
TOOLINFOA toolFor(HWND window, UINT id) {
    TOOLINFOA info{};
    info.cbSize = TTTOOLINFOA_V2_SIZE;
    // Window and id together name a tool, so updateTipText() must be given the pair that addTool()
    // was.
    info.hwnd = window;
    info.uId = id;
    info.hinst = instanceHandle();
    return info;
}

}  // namespace

ToolTip::~ToolTip() { destroy(); }

bool ToolTip::create(HWND owner, DWORD style) {
    if (handle != nullptr) return false;
    initCommonControls();
    handle =
        CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, instanceHandle(), nullptr);
    return handle != nullptr;
}

void ToolTip::destroy() {
    if (handle != nullptr && IsWindow(handle)) DestroyWindow(handle);
    handle = nullptr;
}

bool ToolTip::addTool(HWND window, UINT id, const RECT& rect, const std::string& text) const {
    TOOLINFOA info = toolFor(window, id);
    info.rect = rect;
    // The structure's text pointer is not const, but adding a tool only reads the string.
    info.lpszText = const_cast<char*>(text.c_str());
    return send(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)) != FALSE;
}

bool ToolTip::updateTipText(HWND window, UINT id, const std::string& text) const {
    if (handle == nullptr) return false;
    TOOLINFOA info = toolFor(window, id);
    info.lpszText = const_cast<char*>(text.c_str());
    // This message returns nothing, so true means only that there was a tooltip to ask, not that
    // the tool was found.
    send(TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
    return true;
}

void ToolTip::relayEvent(const MSG& msg) const {
    if (handle != nullptr) send(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

}  // namespace winui
