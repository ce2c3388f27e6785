/*
 * Makes a static control behave as a web link. Attaching prepares the fonts, size, cursor and
 * tooltip; after that, messages drive it. The first mouse move sets the hover state and starts a
 * timer, and the timer ends that state once the pointer is outside. Colour follows the hover and
 * visited flags, so changing them needs a repaint to show. A click opens the target and records
 * whether that worked.
 */
#include "controls/link_label.h"

#include <iterator>

#include "controls/link_opener.h"
#include "winui/device_context.h"

// The system sends the colour request and the click notice to the parent window, so these two are
// taken in their reflected form.
const winui::MessageEntry LinkLabel::ENTRIES[] = {
    winui::reflectedEntry<&LinkLabel::onCtlColor>(WM_CTLCOLORSTATIC),
    winui::messageEntry<&LinkLabel::onSetCursor>(WM_SETCURSOR),
    winui::messageEntry<&LinkLabel::onMouseMove>(WM_MOUSEMOVE),
    winui::messageEntry<&LinkLabel::onTimer>(WM_TIMER),
    winui::reflectedCommandEntry<&LinkLabel::onClicked>(STN_CLICKED),
    winui::messageEntry<&LinkLabel::onEraseBkgnd>(WM_ERASEBKGND),
};
const winui::MessageMap LinkLabel::MAP = {nullptr, ENTRIES, std::size(ENTRIES)};

LinkLabel::LinkLabel(LinkSystem& linkSystem) : system(linkSystem) {}

LinkLabel::~LinkLabel() {
    // Unbind first: no message may reach this object once its members go.
    if (exists()) killTimer(static_cast<UINT_PTR>(timerId));
    detach();
}

// The order matters: fitToText measures with the underline font, so the fonts come first, and the
// tooltip takes the client area as it is after fitting.
void LinkLabel::onAttach() {
    // Without this style a static control sends no click notices and lets mouse messages pass
    // through to the window beneath.
    modifyStyle(0, SS_NOTIFY);
    // Address and caption stand in for each other: whichever is empty takes the other's text.
    if (target.empty()) target = text();
    if (text().empty()) setText(target);

    HFONT font = this->font();
    if (font == nullptr) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    if (font == nullptr) font = static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
    LOGFONTA description{};
    if (winui::Font::describe(font, description)) {
        // Both fonts come from one description and differ only in the underline.
        standardFont.createIndirect(description);
        description.lfUnderline = 1;
        underlineFont.createIndirect(description);
    }

    fitToText();
    loadLinkCursor();
    setUnderlineMode(-1);

    if (tooltip.create(hwnd(), 0)) tooltip.addTool(hwnd(), LINK_TOOL_ID, clientRect(), target);
}

void LinkLabel::onDestroy() { killTimer(static_cast<UINT_PTR>(timerId)); }

// The tooltip has to see the label's mouse messages to know when to appear.
void LinkLabel::preTranslateMessage(const MSG& msg) { tooltip.relayEvent(msg); }

// Changes the address for the tooltip and later clicks; the caption stays as it is. Before the
// window exists only the address is stored.
void LinkLabel::setTarget(const std::string& url) {
    target = url;
    if (exists()) {
        fitToText();
        tooltip.updateTipText(hwnd(), LINK_TOOL_ID, url);
    }
}

void LinkLabel::setVisited(bool flag) {
    visited = flag ? TRUE : FALSE;
    if (exists()) invalidate(true);
}

// Mode 1 underlines at all times, -1 only while the pointer is over the label, and other values
// not at all.
void LinkLabel::setUnderlineMode(int mode) {
    if (mode == underlineMode) return;
    if (exists()) {
        setFont(mode == 1 ? underlineFont.handle() : standardFont.handle(), true);
        invalidate(true);
    }
    underlineMode = mode;
}

// Hovering takes precedence over visited. The text is drawn without a background and the null
// brush paints none, since onEraseBkgnd has already filled the area.
LRESULT LinkLabel::onCtlColor(WPARAM wParam, LPARAM) {
    winui::DeviceContext dc(reinterpret_cast<HDC>(wParam));
    dc.setTextColor(hovering ? hoverColour : visited ? visitedColour : linkColour);
    dc.setBkMode(TRANSPARENT);
    return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
}

LRESULT LinkLabel::onSetCursor(WPARAM, LPARAM) {
    if (linkCursor == nullptr) return FALSE;
    // Returning TRUE afterwards keeps the system from putting the default cursor back.
    SetCursor(linkCursor);
    return TRUE;
}

bool LinkLabel::onMouseMove(WPARAM, LPARAM, LRESULT&) {
    // Only the first move after entering does this work; later ones would needlessly restart the
    // timer and repaint.
    if (!hovering) {
        hovering = TRUE;
        if (underlineMode == -1) setFont(underlineFont.handle(), true);
        invalidate(true);
        // A static gets no message when the pointer leaves it, so the timer
        // looks every HOVER_POLL_MS: often enough that leaving looks immediate.
        setTimer(static_cast<UINT_PTR>(timerId), HOVER_POLL_MS);
    }
    return false;
}

bool LinkLabel::onTimer(WPARAM, LPARAM, LRESULT&) {
    // Where the pointer is now: the position of the last message would hold
    // still once the pointer has left onto another program's window, since
    // this thread then gets no more messages that carry it.
    POINT screen{};
    if (!GetCursorPos(&screen)) return false;
    const POINT point = screenToClient(screen);
    RECT client = clientRect();
    // While the pointer is still inside, nothing changes and the timer keeps running.
    if (!PtInRect(&client, point)) {
        hovering = FALSE;
        killTimer(static_cast<UINT_PTR>(timerId));
        // In mode 1 the underline stays when the pointer leaves.
        if (underlineMode != 1) setFont(standardFont.handle(), true);
        // The repaint reaches below the label, where a taller hover font may
        // have drawn its underline; the system clips what lies outside.
        client.bottom += HOVER_REPAINT_BELOW;
        invalidate(client, true);
    }
    return false;
}

void LinkLabel::onClicked() {
    hovering = FALSE;
    const int code = openTarget(target, SW_SHOW);
    // Codes up to 32 are errors, as with ShellExecute. A failed attempt also clears an earlier
    // visited mark.
    visited = code > 32 ? TRUE : FALSE;
    if (visited) {
        setVisited(true);
    } else {
        system.messageBeep(MB_ICONEXCLAMATION);
        reportOpenError(code);
    }
}

LRESULT LinkLabel::onEraseBkgnd(WPARAM wParam, LPARAM) {
    winui::DeviceContext dc(reinterpret_cast<HDC>(wParam));
    dc.fillRect(clientRect(), GetSysColorBrush(COLOR_BTNFACE));
    return TRUE;
}

int LinkLabel::openTarget(const std::string& url, int showCommand) {
    return openLink(system, url, showCommand);
}

LONG LinkLabel::readClassesKey(const std::string& subkey, std::string& out) {
    // The leading colons reach the free function; the bare name would find this member instead.
    return ::readClassesKey(system, subkey, out);
}

void LinkLabel::reportOpenError(int code) {
    system.messageBox(openErrorMessage(code), MB_ICONEXCLAMATION | MB_OK);
}

// Shrinks or grows the window to its caption, keeping the edge or centre that the alignment style
// fixes. Does nothing without a window or when fitting is turned off.
void LinkLabel::fitToText() {
    if (!exists() || !fitEnabled) return;
    RECT window = windowRect();
    RECT client = clientToScreen(clientRect());
    const winui::Window owner = parent();
    if (owner.hwnd() != nullptr) {
        // A child window is positioned in its parent's client coordinates, so both rectangles are
        // converted from screen coordinates.
        window = owner.screenToClient(window);
        client = owner.screenToClient(client);
    }

    SIZE extent{};
    {
        // The inner block puts the old font back and then releases the device context before the
        // window is resized.
        winui::ClientDC dc(hwnd());
        winui::SelectedObject selected(dc, underlineFont.handle());
        dc.textExtent(text(), extent);
    }

    const LONG windowWidth = window.right - window.left;
    const LONG windowHeight = window.bottom - window.top;
    // The difference between window and client size is the border: a window 104 wide with a client
    // width of 100 and text of 60 becomes 64.
    const LONG wantedWidth = extent.cx + windowWidth - (client.right - client.left);
    const LONG wantedHeight = extent.cy + windowHeight - (client.bottom - client.top);

    const DWORD styleBits = style();
    if (styleBits & SS_CENTERIMAGE) {
        // Splits the change evenly: height 30 with 20 wanted moves top and bottom in by 5. If more
        // is wanted the inset is negative and the window grows.
        const LONG inset = (windowHeight - wantedHeight) / 2;
        window.top += inset;
        window.bottom -= inset;
    } else {
        window.bottom = window.top + wantedHeight;
    }
    if (styleBits & SS_CENTER) {
        const LONG inset = (windowWidth - wantedWidth) / 2;
        window.left += inset;
        window.right -= inset;
    } else if (styleBits & SS_RIGHT) {
        window.left = window.right - wantedWidth;
    } else {
        window.right = window.left + wantedWidth;
    }
    setPos(window, SWP_NOZORDER);
}

void LinkLabel::loadLinkCursor() {
    if (linkCursor != nullptr) return;
    char directory[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryA(directory, MAX_PATH);
    // Zero means failure, and a length of MAX_PATH or more means the buffer was too small.
    if (length > 0 && length < MAX_PATH) {
        const std::string path = std::string(directory) + "\\winhlp32.exe";
        // As a data file: only its resources are wanted, none of its code.
        if (HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
            if (HCURSOR hand = LoadCursorA(module, MAKEINTRESOURCEA(106)))
                linkCursor = reinterpret_cast<HCURSOR>(CopyIcon(reinterpret_cast<HICON>(hand)));
            FreeLibrary(module);
        }
    }
    // Systems without that file or its cursor have a hand of their own.
    if (linkCursor == nullptr) linkCursor = LoadCursorA(nullptr, IDC_HAND);
}
