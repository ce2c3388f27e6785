/*
 * Runs template dialogs and routes their messages to C++ objects. The object travels as the
 * creation parameter to WM_INITDIALOG, where dialogProc stores it in DWLP_USER and sets the
 * handle; later messages find it there and go through dispatch(), first to the child concerned,
 * then to the table chain. WM_NCDESTROY undoes the link. The flags modeless, inModalRun and
 * endPending decide how endDialog() closes the window.
 */
#include "winui/dialog.h"

#include <algorithm>
#include <iterator>

#include "winui/application.h"
#include "winui/control.h"
#include "winui/notify_filter.h"

namespace winui {

namespace {

// Centres a dialog on its owner, or on the work area when it has no visible
// owner, and keeps it inside the work area.
void centre(HWND window) {
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT around = work;
    HWND owner = GetWindow(window, GW_OWNER);
    if (owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner))
        GetWindowRect(owner, &around);

    RECT self;
    GetWindowRect(window, &self);
    const LONG width = self.right - self.left;
    const LONG height = self.bottom - self.top;
    // With a work area from 0 to 1920 and a dialog 400 wide, an owner from 100 to 900 gives 300,
    // while one from 1700 to 2100 gives 1700, cut to 1520. The outer max wins for a dialog larger
    // than the work area, so its left and top edges stay on screen.
    const LONG x =
        std::max(work.left, std::min((around.left + around.right - width) / 2, work.right - width));
    const LONG y = std::max(
        work.top, std::min((around.top + around.bottom - height) / 2, work.bottom - height));
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

const MessageEntry Dialog::ENTRIES[] = {
    commandEntry<&Dialog::onOk>(IDOK),
    commandEntry<&Dialog::onCancel>(IDCANCEL),
};
// The header declares ENTRIES without a bound, so std::size works only after the definition above.
// The null base ends the chain.
const MessageMap Dialog::MAP = {nullptr, ENTRIES, std::size(ENTRIES)};

Dialog::Dialog(int resourceId, HWND parent) : templateId(resourceId), parentWindow(parent) {}

Dialog::~Dialog() {
    // The derived part is already gone here, so messages sent while the window is destroyed find
    // only this class's table.
    if (modeless) destroy();
}

INT_PTR Dialog::runModal() {
    HWND owner = parentWindow;
    if (owner == nullptr) {
        if (Application* app = Application::current()) owner = app->mainWindowHandle();
    }
    // The modal loop is the system's: a posted WM_NOTIFY is stopped before
    // it reaches any window of the thread.
    const PostedNotifyFilter filter;
    inModalRun = true;
    // A request left from an earlier run must not close this one.
    endPending = false;
    const INT_PTR result = DialogBoxParamA(instanceHandle(), MAKEINTRESOURCEA(templateId), owner,
                                           dialogProc, reinterpret_cast<LPARAM>(this));
    inModalRun = false;
    return result;
}

bool Dialog::createModeless() {
    if (handle != nullptr) return false;
    // Set before the call because WM_INITDIALOG arrives inside it, and both dialogProc and
    // endDialog() read the flag there.
    modeless = true;
    HWND created = CreateDialogParamA(instanceHandle(), MAKEINTRESOURCEA(templateId), parentWindow,
                                      dialogProc, reinterpret_cast<LPARAM>(this));
    if (created == nullptr) modeless = false;
    return created != nullptr;
}

void Dialog::destroy() {
    if (handle != nullptr && IsWindow(handle)) DestroyWindow(handle);
}

bool Dialog::endDialog(INT_PTR result) {
    if (handle == nullptr) {
        // The window is still being made (the request came from a message
        // the thread served meanwhile): it ends once it is up.
        if (!inModalRun) return false;
        endPending = true;
        pendingResult = result;
        return true;
    }
    // EndDialog is for modal dialogs only; a modeless one has to be destroyed, and its result is
    // dropped.
    if (modeless) {
        destroy();
        return true;
    }
    return EndDialog(handle, result) != FALSE;
}

void Dialog::onOk() { endDialog(IDOK); }

void Dialog::onCancel() { endDialog(IDCANCEL); }

INT_PTR Dialog::finish(HWND window, UINT msg, LRESULT result) {
    switch (msg) {
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_QUERYDRAGICON:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: return static_cast<INT_PTR>(result);
    // TRUE only says the message was handled; the sender receives the value stored here. A handler
    // result of 0 therefore still counts as handled.
    default: SetWindowLongPtrA(window, DWLP_MSGRESULT, static_cast<LONG_PTR>(result)); return TRUE;
    }
}

INT_PTR Dialog::dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND child = nullptr;
    // These messages carry the control's window in lParam. A WM_COMMAND from a menu or accelerator
    // has 0 there, so it skips reflection and goes straight to the table.
    if ((msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_COMMAND)
        child = reinterpret_cast<HWND>(lParam);
    else if (msg == WM_NOTIFY) {
        if (!notifyHeaderReadable(lParam)) return FALSE;
        child = reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
    }

    LRESULT result = 0;
    if (child != nullptr && Control::reflect(child, msg, wParam, lParam, result))
        return finish(handle, msg, result);
    if (const MessageEntry* entry = findEntry(messageMap(), msg, wParam, lParam)) {
        if (entry->call(*this, wParam, lParam, result)) return finish(handle, msg, result);
    }
    return FALSE;
}

INT_PTR CALLBACK Dialog::dialogProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    if (msg == WM_INITDIALOG) {
        auto* self = reinterpret_cast<Dialog*>(lParam);
        SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
        // Must precede onInitDialog(), which needs the handle to bind controls and may already
        // call endDialog().
        self->handle = window;
        RECT before, after;
        GetWindowRect(window, &before);
        const BOOL result = self->onInitDialog();
        GetWindowRect(window, &after);
        // A modal dialog that did not place itself opens centred, not at the
        // template's corner of the screen.
        if (!self->modeless && EqualRect(&before, &after)) centre(window);
        // endDialog() was called while the handle was still null; the stored result is delivered
        // now that there is a window to end.
        if (self->endPending) EndDialog(window, self->pendingResult);
        return result;
    }
    auto* self = reinterpret_cast<Dialog*>(GetWindowLongPtrA(window, DWLP_USER));
    if (self == nullptr) return FALSE;  // messages before WM_INITDIALOG: there is no object yet
    const INT_PTR answer = self->dispatch(msg, wParam, lParam);
    // Only after dispatch(), which still needs the handle. Clearing modeless as well lets
    // createModeless() run again and leaves the destructor nothing to destroy.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrA(window, DWLP_USER, 0);
        self->handle = nullptr;
        self->modeless = false;
    }
    return answer;
}

}  // namespace winui
