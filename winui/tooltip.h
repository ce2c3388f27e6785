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
    void relayEvent(const MSG& msg) const;
};

}  // namespace winui
