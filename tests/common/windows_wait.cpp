/*
 * Finds a window by passing top-level windows to a callback until one fits the query, and waits by
 * repeating that search under a time limit. Query and result travel through the enumeration in one
 * Search on the caller's stack, which works because the enumeration ends before findWindow
 * returns.
 */
#include "tests/common/windows_wait.h"

#include "tests/common/wait.h"

namespace {

struct Search {
    const WindowQuery* query;
    HWND found;
};

BOOL CALLBACK match(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    const WindowQuery& query = *search->query;
    if (query.processId != 0) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != query.processId) {
            return TRUE;
        }
    }
    if ((query.visibleOnly && !IsWindowVisible(window)) || wideWindowText(window) != query.title) {
        return TRUE;
    }
    search->found = window;
    // FALSE ends the enumeration, so the first match is kept.
    return FALSE;
}

}  // namespace

HWND findWindow(const WindowQuery& query) {
    Search search{&query, nullptr};
    if (query.threadId != 0) {
        EnumThreadWindows(query.threadId, match, reinterpret_cast<LPARAM>(&search));
    } else {
        EnumWindows(match, reinterpret_cast<LPARAM>(&search));
    }
    return search.found;
}

HWND waitForWindow(DWORD timeoutMs, const WindowQuery& query,
                   const std::function<bool()>& hopeless) {
    HWND found = nullptr;
    waitUntil(timeoutMs, [&] {
        found = findWindow(query);
        // The search comes first, so a window already there is returned even when hopeless holds
        // too.
        return found != nullptr || (hopeless && hopeless());
    });
    return found;
}

std::wstring wideWindowText(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}
