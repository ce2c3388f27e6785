/*
 * Starts a program and drives its dialog from outside through window messages. A successful launch
 * fills the process handles; waitForMainWindow then finds the dialog and its UI thread, which the
 * control, focus and posting calls depend on. Sent messages carry a time limit, so a hung dialog
 * yields a failure instead of blocking the test, while posted ones return before the target has
 * handled them. The destructor ends a process that still runs and closes its handles.
 */
#include "tests/e2e/app_driver.h"

#include "tests/common/windows_wait.h"

namespace {

// Long enough for a busy machine, short enough that a hung UI fails the test.
constexpr UINT SEND_TIMEOUT_MS = 5000;

// Only a path starting with '/' is changed: "/tmp/a.exe" becomes "Z:\tmp\a.exe", while an empty,
// relative or drive path comes back as it was.
std::string windowsPath(const std::string& path) {
    if (path.empty() || path[0] != '/') {
        return path;
    }
    std::string out = "Z:" + path;
    for (char& c : out) {
        if (c == '/') {
            c = '\\';
        }
    }
    return out;
}

}  // namespace

AppDriver::~AppDriver() {
    if (processInfo.hProcess == nullptr) {
        return;
    }
    // A failed test leaves the program open; do not let it outlive the test.
    if (running()) {
        TerminateProcess(processInfo.hProcess, 1);
        // TerminateProcess only starts the ending, so this waits for the process to be really
        // gone.
        WaitForSingleObject(processInfo.hProcess, SEND_TIMEOUT_MS);
    }
    CloseHandle(processInfo.hThread);
    CloseHandle(processInfo.hProcess);
}

bool AppDriver::launch(const std::string& exePath, std::string& error) {
    // With no separate application name, CreateProcess takes the program from the first token of
    // the command line; the quotes keep a path with spaces in one token.
    std::string commandLine = "\"" + windowsPath(exePath) + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &processInfo)) {
        error =
            "CreateProcessA(" + commandLine + ") failed, error " + std::to_string(GetLastError());
        return false;
    }
    return true;
}

bool AppDriver::waitForMainWindow(DWORD timeoutMs, const std::wstring& title) {
    const WindowQuery query{title, 0, processInfo.dwProcessId, true};
    // The predicate gives up the wait early once the process has ended, as no window can come from
    // it then.
    mainHandle = waitForWindow(timeoutMs, query, [this] { return !running(); });
    if (mainHandle == nullptr) {
        return false;
    }
    uiThreadId = GetWindowThreadProcessId(mainHandle, nullptr);
    return true;
}

HWND AppDriver::item(int id) const { return GetDlgItem(mainHandle, id); }

LRESULT AppDriver::send(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, bool& ok) const {
    DWORD_PTR result = 0;
    // Success is reported apart from the result because 0 is also a valid reply, such as the count
    // of an empty list.
    ok = SendMessageTimeoutA(window, msg, wParam, lParam, SMTO_ABORTIFHUNG, SEND_TIMEOUT_MS,
                             &result) != 0;
    return static_cast<LRESULT>(result);
}

std::string AppDriver::text(HWND window) const {
    char buffer[512] = {};
    GetWindowTextA(window, buffer, sizeof buffer);
    return buffer;
}

std::vector<std::string> AppDriver::comboItems(int id) const {
    std::vector<std::string> items;
    bool ok = false;
    const LRESULT count = send(item(id), CB_GETCOUNT, 0, 0, ok);
    for (LRESULT index = 0; ok && index < count; ++index) {
        // The ANSI form of this message comes back cut across processes.
        wchar_t wide[256] = {};
        DWORD_PTR length = 0;
        if (!SendMessageTimeoutW(item(id), CB_GETLBTEXT, static_cast<WPARAM>(index),
                                 reinterpret_cast<LPARAM>(wide), SMTO_ABORTIFHUNG, SEND_TIMEOUT_MS,
                                 &length)) {
            // A failed read ends the loop, so the caller gets the items read so far and a shorter
            // list.
            break;
        }
        char narrow[512] = {};
        WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, sizeof narrow, nullptr, nullptr);
        items.emplace_back(narrow);
    }
    return items;
}

int AppDriver::comboSelection(int id) const {
    bool ok = false;
    const LRESULT index = send(item(id), CB_GETCURSEL, 0, 0, ok);
    // CB_GETCURSEL itself answers -1 when nothing is selected, so -2 is kept for a message that
    // got no answer.
    return ok ? static_cast<int>(index) : -2;
}

bool AppDriver::selectComboItem(int id, int index) const {
    bool ok = false;
    const LRESULT now = send(item(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0, ok);
    if (!ok || now != index) {
        return false;
    }
    // CB_SETCURSEL does not notify the parent, so without this WM_COMMAND the dialog would show
    // the new choice but never act on it.
    send(mainHandle, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(item(id)),
         ok);
    return ok;
}

bool AppDriver::isChecked(int id) const {
    bool ok = false;
    return send(item(id), BM_GETCHECK, 0, 0, ok) == BST_CHECKED && ok;
}

bool AppDriver::click(HWND button) const {
    bool ok = false;
    send(button, BM_CLICK, 0, 0, ok);
    return ok;
}

bool AppDriver::answers(DWORD timeoutMs, DWORD& elapsedMs) const {
    const DWORD start = GetTickCount();
    DWORD_PTR result = 0;
    const bool ok =
        SendMessageTimeoutA(mainHandle, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &result) != 0;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32
    // ms.
    elapsedMs = GetTickCount() - start;
    return ok;
}

HWND AppDriver::focusedWindow() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // GetFocus would only see the calling thread's own windows, so the focus is asked of the
    // dialog's UI thread.
    if (!GetGUIThreadInfo(uiThreadId, &info)) {
        return nullptr;
    }
    return info.hwndFocus;
}

bool AppDriver::postKey(HWND window, WORD key) const {
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC)) << 16;
    // The scan code sits from bit 16 and the low bits hold a repeat count of 1; bits 30 and 31
    // mark a key that was down and is now released. Scan code 1 gives 0x00010001 for down and
    // 0xC0010001 for up.
    const LPARAM up = scan | 1 | (LPARAM{1} << 30) | (LPARAM{1} << 31);
    return PostMessageA(window, WM_KEYDOWN, key, scan | 1) &&
           PostMessageA(window, WM_KEYUP, key, up);
}

bool AppDriver::postToMain(UINT msg, WPARAM wParam, LPARAM lParam) const {
    return PostMessageA(mainHandle, msg, wParam, lParam) != 0;
}

bool AppDriver::running() const {
    // A wait of 0 ms only polls: a timeout means the process object is not signalled yet, so the
    // process still runs.
    return processInfo.hProcess != nullptr &&
           WaitForSingleObject(processInfo.hProcess, 0) == WAIT_TIMEOUT;
}

bool AppDriver::waitForExit(DWORD timeoutMs, DWORD& elapsedMs) const {
    const DWORD start = GetTickCount();
    const bool ended = WaitForSingleObject(processInfo.hProcess, timeoutMs) == WAIT_OBJECT_0;
    elapsedMs = GetTickCount() - start;
    return ended;
}

DWORD AppDriver::exitCode() const {
    DWORD code = 0;
    // For a process that still runs this gives STILL_ACTIVE (259), so the code means something
    // only after waitForExit has returned true.
    GetExitCodeProcess(processInfo.hProcess, &code);
    return code;
}
