/*
 * Each method passes the stored handle to an ANSI Win32 call, so strings are char text. The
 * methods can be const because what they change belongs to the window, not to this object. Nothing
 * here checks the handle first: failure shows only in the result, such as false, null or an
 * all-zero rectangle.
 */
#include "winui/window.h"

#include <vector>

namespace winui {

LRESULT Window::send(UINT msg, WPARAM wParam, LPARAM lParam) const {
    return SendMessageA(handle, msg, wParam, lParam);
}

std::string Window::text() const {
    const int length = GetWindowTextLengthA(handle);
    if (length <= 0) return {};
    // The extra byte holds the terminator, which the copied count leaves out: 5 characters need 6
    // bytes.
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    const int copied = GetWindowTextA(handle, buffer.data(), static_cast<int>(buffer.size()));
    // The reported length may exceed the real text, so the copied count sets the size.
    return std::string(buffer.data(), static_cast<size_t>(copied > 0 ? copied : 0));
}

bool Window::setText(const std::string& text) const {
    return SetWindowTextA(handle, text.c_str()) != FALSE;
}

DWORD Window::style() const { return static_cast<DWORD>(GetWindowLongPtrA(handle, GWL_STYLE)); }

DWORD Window::modifyStyle(DWORD remove, DWORD add) const {
    const DWORD old = style();
    // Adding comes last, so a bit in both masks ends up set: old 6, remove 2, add 3 gives 7.
    const DWORD wanted = (old & ~remove) | add;
    if (wanted != old) SetWindowLongPtrA(handle, GWL_STYLE, static_cast<LONG_PTR>(wanted));
    return old;
}

RECT Window::windowRect() const {
    RECT rect{};
    GetWindowRect(handle, &rect);
    return rect;
}

RECT Window::clientRect() const {
    RECT rect{};
    GetClientRect(handle, &rect);
    return rect;
}

POINT Window::screenToClient(POINT point) const {
    ScreenToClient(handle, &point);
    return point;
}

RECT Window::screenToClient(const RECT& rect) const {
    RECT result = rect;
    // A RECT is laid out as two POINTs, hence the count of 2; null stands for the screen.
    MapWindowPoints(nullptr, handle, reinterpret_cast<POINT*>(&result), 2);
    return result;
}

RECT Window::clientToScreen(const RECT& rect) const {
    RECT result = rect;
    MapWindowPoints(handle, nullptr, reinterpret_cast<POINT*>(&result), 2);
    return result;
}

Window Window::parent() const { return Window(GetParent(handle)); }

Window Window::item(int id) const { return Window(GetDlgItem(handle, id)); }

bool Window::setPos(const RECT& rect, UINT flags) const {
    // Edges become a size: left 10, right 110 gives width 100. Null equals HWND_TOP, so pass
    // SWP_NOZORDER to keep the Z order.
    return SetWindowPos(handle, nullptr, rect.left, rect.top, rect.right - rect.left,
                        rect.bottom - rect.top, flags) != FALSE;
}

bool Window::invalidate(bool erase) const {
    return InvalidateRect(handle, nullptr, erase ? TRUE : FALSE) != FALSE;
}

bool Window::invalidate(const RECT& rect, bool erase) const {
    return InvalidateRect(handle, &rect, erase ? TRUE : FALSE) != FALSE;
}

HFONT Window::font() const { return reinterpret_cast<HFONT>(send(WM_GETFONT)); }

void Window::setFont(HFONT font, bool redraw) const {
    send(WM_SETFONT, reinterpret_cast<WPARAM>(font), MAKELPARAM(redraw ? TRUE : FALSE, 0));
}

HICON Window::setIcon(HICON icon, bool big) const {
    return reinterpret_cast<HICON>(
        send(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

bool Window::setTimer(UINT_PTR id, UINT milliseconds) const {
    // Without a callback, ticks arrive as WM_TIMER messages; reusing an id replaces that timer.
    return SetTimer(handle, id, milliseconds, nullptr) != 0;
}

bool Window::killTimer(UINT_PTR id) const { return KillTimer(handle, id) != FALSE; }

}  // namespace winui
