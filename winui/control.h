// A dialog item bound to a C++ object by subclassing (SetWindowSubclass with
// the object as reference data). No global handle map: the parent finds a
// child's object through GetWindowSubclass, or learns it is not one of ours.
#pragma once

#include "winui/message_map.h"
#include "winui/window.h"

namespace winui {

class Control : public Window {
public:
    Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control();

    // GetDlgItem, subclass, then the virtual set-up. False when there is no
    // such item or it is already bound.
    bool attach(HWND parent, int id);
    bool attachWindow(HWND window);
    // Removes the subclass; the window lives on.
    void detach();

    // The object bound to `window`, or null.
    static Control* fromHandle(HWND window);

    // Called by a parent for WM_CTLCOLOR*, WM_COMMAND and WM_NOTIFY from
    // `child`: offers the message to the child's table as REFLECT_BASE + msg.
    static bool reflect(HWND child, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

protected:
    // Runs once the window is bound, before any message of ours is handled.
    virtual void onAttach() {}
    // WM_DESTROY, before the default processing.
    virtual void onDestroy() {}
    // The input messages (mouse, keyboard) bound for this window, before any
    // handling. A modal dialog's loop is DialogBoxParam's own, so this comes
    // from the subclass procedure instead of a message loop.
    virtual void preTranslateMessage(const MSG& /*msg*/) {}

    virtual const MessageMap* messageMap() const { return nullptr; }

    // The processing the window would get without us.
    LRESULT defaultProc(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK subclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR ref) noexcept;
    LRESULT dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
};

}  // namespace winui
