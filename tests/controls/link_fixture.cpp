/*
 * Replaces the outside world with a fake and drives a real dialog for the link tests. The fake
 * answers from values a test has set and records what it was asked to open, run or show. The
 * fixture creates the dialog before each test, and the helpers reach the label through that
 * window, the message queue and the real pointer. Waiting is built on pump, which pumpUntil
 * repeats until a condition holds; moveCursor reads the queue itself because it must look at each
 * message's position.
 */
#include "tests/controls/link_fixture.h"

#include <cstring>

namespace {

// A window that posts to itself without end would keep a drain going forever.
constexpr int DRAIN_LIMIT = 10000;

// The callers' counter also rises on the check that ends their loop: a queue empty after 5
// messages gives 6, while running into the limit gives 10001, the one value that fails.
void expectDrained(int handled) {
    EXPECT_LE(handled, DRAIN_LIMIT)
        << "the queue did not empty after " << DRAIN_LIMIT << " messages";
}

}  // namespace

int FakeLinkSystem::shellExecute(const std::string& verb, const std::string& file,
                                 int showCommand) {
    shellVerbs.push_back(verb);
    shellFiles.push_back(file);
    shellShows.push_back(showCommand);
    return shellResult;
}

LONG FakeLinkSystem::openClassesKey(const std::string& subkey, HKEY& key) {
    // Recorded before the lookup, so a test also sees the requests for keys that do not exist.
    openedKeys.push_back(subkey);
    if (classes.count(subkey) == 0 && unreadable.count(subkey) == 0) return ERROR_FILE_NOT_FOUND;
    handles.push_back(subkey);
    // The key is the position in the list counted from 1, so the first open gives 1 and no open
    // key is null. Entries stay after a close, which keeps later numbers unique.
    key = reinterpret_cast<HKEY>(static_cast<INT_PTR>(handles.size()));
    ++keysOpen;
    return ERROR_SUCCESS;
}

LONG FakeLinkSystem::queryDefaultValue(HKEY key, char* buffer, LONG& size) {
    const std::string& subkey = handles.at(static_cast<size_t>(reinterpret_cast<INT_PTR>(key)) - 1);
    // Must come before the lookup: an unreadable key need not have an entry in classes, and at()
    // would throw for it.
    if (unreadable.count(subkey) != 0) return ERROR_ACCESS_DENIED;
    const std::string& value = classes.at(subkey);
    // As RegQueryValueA: the size counts the terminator; too small a buffer fails.
    const LONG needed = static_cast<LONG>(value.size()) + 1;
    // For "htmlfile" 9 bytes are needed. With room for 8 the caller gets the needed size and an
    // error, and the buffer is left as it was.
    if (needed > size) {
        size = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    size = needed;
    return ERROR_SUCCESS;
}

// Only the balance is kept: above 0 means a key was left open, below 0 one closed too often.
void FakeLinkSystem::closeKey(HKEY) { --keysOpen; }

UINT FakeLinkSystem::winExec(const std::string& command, int showCommand) {
    winExecCommands.push_back(command);
    winExecShows.push_back(showCommand);
    return winExecResult;
}

int FakeLinkSystem::messageBox(const std::string& text, UINT type) {
    boxTexts.push_back(text);
    boxTypes.push_back(type);
    return IDOK;
}

// Two entries, because the handler is found in two steps: the extension names a class, and the
// class holds the open command.
void FakeLinkSystem::registerBrowser(const std::string& command) {
    classes[".htm"] = "htmlfile";
    classes["htmlfile\\shell\\open\\command"] = command;
}

void LinkTest::SetUp() {
    ASSERT_TRUE(dialog.createModeless());
    SetForegroundWindow(dialog.hwnd());
    dialogFont = dialog.font();
    pump();
}

// A label local to a test is already gone here. Where the label is a member of the fixture, its
// window is destroyed first and the label later.
void LinkTest::TearDown() {
    dialog.destroy();
    pump();
}

RECT LinkTest::itemRect(int id) const {
    RECT rect{};
    GetWindowRect(item(id), &rect);
    // With a count of 2 the rectangle is converted as two points, from screen to client
    // coordinates.
    MapWindowPoints(nullptr, dialog.hwnd(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

SIZE LinkTest::underlinedExtent(const std::string& text) const {
    LOGFONTA description{};
    GetObjectA(dialogFont, sizeof(description), &description);
    description.lfUnderline = 1;
    HFONT font = CreateFontIndirectA(&description);
    HDC dc = GetDC(dialog.hwnd());
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // The font must be out of the device context before it is deleted, since a selected font
    // cannot be deleted properly.
    SelectObject(dc, previous);
    ReleaseDC(dialog.hwnd(), dc);
    DeleteObject(font);
    return size;
}

void LinkTest::pump(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    do {
        MSG msg;
        int handled = 0;
        while (handled++ < DRAIN_LIMIT && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        expectDrained(handled);
        // Waits up to 10 ms or until input arrives, so a timed pump does not spin. With 0 the
        // queue is emptied once and nothing waits.
        if (milliseconds > 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (GetTickCount() - start < milliseconds);
}

bool LinkTest::pumpUntil(const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > 2000) return false;
        pump(10);
    }
    return true;
}

void LinkTest::hover(LinkLabel& link) {
    RECT rect{};
    GetWindowRect(link.hwnd(), &rect);
    const POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    EXPECT_TRUE(moveCursor(centre));
    const POINT client = link.screenToClient(centre);
    // Sent rather than posted, so the label has handled the move on return even if the system
    // posted none. The pointer is already there, because the label's timer checks where it is.
    SendMessageA(link.hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
    pump();
}

bool LinkTest::moveCursor(POINT point) {
    // The position that messages carry (GetMessagePos) is the one that counts:
    // a message posted after the move must carry it.
    const DWORD start = GetTickCount();
    do {
        SetCursorPos(point.x, point.y);
        PostMessageA(dialog.hwnd(), WM_NULL, 0, 0);
        MSG msg;
        int handled = 0;
        while (handled++ < DRAIN_LIMIT && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            const bool probe = msg.hwnd == dialog.hwnd() && msg.message == WM_NULL;
            // A probe that still carries the old position is dispatched like any other message,
            // and the next round sets the pointer and posts again.
            if (probe && msg.pt.x == point.x && msg.pt.y == point.y) return true;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        expectDrained(handled);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (GetTickCount() - start < 2000);
    return false;
}

bool LinkTest::leave(const TestLink& link) {
    RECT dialogRect{};
    GetWindowRect(dialog.hwnd(), &dialogRect);
    // Wine may still be handling the X motion of the move onto the label and
    // put the pointer back there, so it is held outside until the label sees it.
    return pumpUntil([&] {
        SetCursorPos(dialogRect.right + 40, dialogRect.bottom + 40);
        return !link.hovering;
    });
}

Colouring LinkTest::colouring(const LinkLabel& link) const {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    // Preset to values the label does not use, so an answer that sets nothing shows up as this
    // colour and OPAQUE.
    SetTextColor(dc, RGB(1, 2, 3));
    SetBkMode(dc, OPAQUE);
    const LRESULT brush =
        SendMessageA(dialog.hwnd(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(link.hwnd()));
    Colouring result{GetTextColor(dc), GetBkMode(dc), reinterpret_cast<HBRUSH>(brush)};
    DeleteDC(dc);
    return result;
}

HFONT LinkTest::currentFont(const LinkLabel& link) const {
    return reinterpret_cast<HFONT>(SendMessageA(link.hwnd(), WM_GETFONT, 0, 0));
}

void LinkTest::click(const LinkLabel& link) {
    // Goes to the parent, as a static's own notification does; the parent hands it back to the
    // label.
    SendMessageA(dialog.hwnd(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(link.hwnd()), STN_CLICKED),
                 reinterpret_cast<LPARAM>(link.hwnd()));
}
