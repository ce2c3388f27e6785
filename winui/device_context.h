// Device contexts: a non-owning wrapper for one we are handed (WM_ERASEBKGND,
// WM_CTLCOLOR*), and a window's client DC that is released with the object.
#pragma once

#include <windows.h>

#include <string>

namespace winui {

class DeviceContext {
public:
    explicit DeviceContext(HDC source) : dc(source) {}
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    HDC handle() const { return dc; }

    HGDIOBJ select(HGDIOBJ object) const { return SelectObject(dc, object); }
    COLORREF setTextColor(COLORREF colour) const { return SetTextColor(dc, colour); }
    int setBkMode(int mode) const { return SetBkMode(dc, mode); }
    bool fillRect(const RECT& rect, HBRUSH brush) const { return FillRect(dc, &rect, brush) != 0; }
    // False, and a zero size, when the text cannot be measured.
    bool textExtent(const std::string& text, SIZE& size) const;

protected:
    HDC dc;
};

class ClientDC : public DeviceContext {
public:
    explicit ClientDC(HWND owner) : DeviceContext(GetDC(owner)), window(owner) {}
    ~ClientDC() {
        if (dc != nullptr) ReleaseDC(window, dc);
    }

private:
    HWND window;
};

// Selects an object into a DC and puts the previous one back on scope exit.
class SelectedObject {
public:
    SelectedObject(const DeviceContext& target, HGDIOBJ object)
        : dc(target), previous(target.select(object)) {}
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;
    ~SelectedObject() {
        if (previous != nullptr && previous != HGDI_ERROR) dc.select(previous);
    }

private:
    const DeviceContext& dc;
    HGDIOBJ previous;
};

}  // namespace winui
