/*
 * Binds existing windows to C++ objects and routes their messages. attachWindow() installs
 * subclassProc with the object as reference data; from then on messages pass through dispatch(),
 * which runs the hooks, tries the message table and falls back to the next procedure. A parent
 * comes in by reflect(), which recovers the object from the window. The binding ends with detach()
 * or WM_NCDESTROY, whichever is first.
 */
#include "winui/control.h"

#include <commctrl.h>

namespace winui {

namespace {

constexpr UINT_PTR SUBCLASS_ID = 0x5155;  // ours among other subclasses of the window

// The range the parent's reflections use; the window itself never gets them.
bool isReflection(UINT msg) { return msg >= REFLECT_BASE && msg < REFLECT_BASE + WM_USER; }

bool isInputMessage(UINT msg) {
    return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) ||
           (msg >= WM_KEYFIRST && msg <= WM_KEYLAST);
}

}  // namespace

// The window may outlive the object, and subclassProc would then use a dead pointer as its
// reference data.
Control::~Control() { detach(); }

bool Control::attach(HWND parent, int id) { return attachWindow(GetDlgItem(parent, id)); }

bool Control::attachWindow(HWND window) {
    // One object per window and one window per object: a second SetWindowSubclass with the same
    // procedure and id would only replace the reference data and silently cut off the first
    // object.
    if (window == nullptr || handle != nullptr || fromHandle(window) != nullptr) return false;
    if (!SetWindowSubclass(window, subclassProc, SUBCLASS_ID, reinterpret_cast<DWORD_PTR>(this)))
        return false;
    handle = window;
    onAttach();
    return true;
}

void Control::detach() {
    if (handle == nullptr) return;
    if (IsWindow(handle)) RemoveWindowSubclass(handle, subclassProc, SUBCLASS_ID);
    handle = nullptr;
}

Control* Control::fromHandle(HWND window) {
    DWORD_PTR ref = 0;
    if (window == nullptr || !GetWindowSubclass(window, subclassProc, SUBCLASS_ID, &ref))
        return nullptr;
    return reinterpret_cast<Control*>(ref);
}

bool Control::reflect(HWND child, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    Control* control = fromHandle(child);
    if (control == nullptr) return false;
    // The offset moves the message into the reflected range: WM_COMMAND, 0x0111, is looked up as
    // 0x2111. A false return, from no entry or a declining handler, lets the parent go on with its
    // own table.
    const MessageEntry* entry =
        findEntry(control->messageMap(), REFLECT_BASE + msg, wParam, lParam);
    return entry != nullptr && entry->call(*control, wParam, lParam, result);
}

LRESULT Control::defaultProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefSubclassProc(handle, msg, wParam, lParam);
}

LRESULT Control::dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (isInputMessage(msg)) {
        MSG message{};
        message.hwnd = handle;
        message.message = msg;
        message.wParam = wParam;
        message.lParam = lParam;
        message.time = static_cast<DWORD>(GetMessageTime());
        const DWORD pos = GetMessagePos();
        // Screen coordinates are negative left of or above the primary monitor; the cast to short
        // keeps the sign, so 0xFFF6 becomes -10 and not 65526.
        message.pt = POINT{static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
        preTranslateMessage(message);
    }
    if (msg == WM_DESTROY) onDestroy();
    // A reflection comes only through reflect(): one sent or posted to the
    // window from outside is not taken for the parent's.
    if (isReflection(msg)) return defaultProc(msg, wParam, lParam);
    if (const MessageEntry* entry = findEntry(messageMap(), msg, wParam, lParam)) {
        LRESULT result = 0;
        if (entry->call(*this, wParam, lParam, result)) return result;
    }
    return defaultProc(msg, wParam, lParam);
}

LRESULT CALLBACK Control::subclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR /*id*/, DWORD_PTR ref) noexcept {
    auto* self = reinterpret_cast<Control*>(ref);
    if (msg == WM_NCDESTROY) {
        // This is the window's last message, so the subclass must go now. It bypasses dispatch(),
        // so no table sees it, and the cleared handle lets the object be attached again.
        RemoveWindowSubclass(window, subclassProc, SUBCLASS_ID);
        self->handle = nullptr;
        return DefSubclassProc(window, msg, wParam, lParam);
    }
    return self->dispatch(msg, wParam, lParam);
}

}  // namespace winui
