// A non-owning wrapper around a window handle: forwarders for the calls the
// program makes, each returning what Win32 returns.
#pragma once

#include <windows.h>

#include <string>

namespace winui {

class Window {
public:
    Window() = default;
    explicit Window(HWND window) : handle(window) {}

    HWND hwnd() const { return handle; }
    bool exists() const { return handle != nullptr && IsWindow(handle); }

    LRESULT send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;

    std::string text() const;
    bool setText(const std::string& text) const;

    DWORD style() const;
    // Clears `remove`, then sets `add`; returns the style as it was.
    DWORD modifyStyle(DWORD remove, DWORD add) const;

    RECT windowRect() const;  // screen coordinates
    RECT clientRect() const;  // client coordinates: left and top are 0
    POINT screenToClient(POINT point) const;
    RECT screenToClient(const RECT& rect) const;
    RECT clientToScreen(const RECT& rect) const;

    Window parent() const;
    Window item(int id) const;
    bool setPos(const RECT& rect, UINT flags) const;
    bool invalidate(bool erase = true) const;
    bool invalidate(const RECT& rect, bool erase = true) const;

    HFONT font() const;
    void setFont(HFONT font, bool redraw = true) const;
    HICON setIcon(HICON icon, bool big) const;

    bool setTimer(UINT_PTR id, UINT milliseconds) const;
    bool killTimer(UINT_PTR id) const;

protected:
    HWND handle = nullptr;
};

}  // namespace winui
