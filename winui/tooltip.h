// An owned tooltip window (comctl32): destroyed with the object.
#pragma once

#include "winui/window.h"

#include <string>

namespace winui {

class ToolTip : public Window {
public:
    ToolTip() = default;
    ToolTip(const ToolTip&) = delete;
    ToolTip& operator=(const ToolTip&) = delete;
    ~ToolTip();

    bool create(HWND owner, DWORD style = 0);
    void destroy();

    // A tool that is a rectangle of `window`'s client area, identified by `id`.
    bool addTool(HWND window, UINT id, const RECT& rect, const std::string& text) const;
    bool updateTipText(HWND window, UINT id, const std::string& text) const;
    // Reads the tool's text and rectangle back; false when there is no such tool.
    bool toolInfo(HWND window, UINT id, std::string& text, RECT& rect) const;
    void relayEvent(const MSG& msg) const;
};

}  // namespace winui
