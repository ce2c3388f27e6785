// Finding a top-level window of the program under test, from its own
// process or from another one, and waiting for it to appear.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

struct WindowQuery {
    std::wstring title;   // exactly this
    DWORD threadId = 0;   // 0: of any thread
    DWORD processId = 0;  // 0: of any process
    bool visibleOnly = false;
};

// The first such window there is now, or null.
HWND findWindow(const WindowQuery& query);

// Looks every 20 ms until such a window is there or `timeoutMs` have
// passed (null), or until `hopeless` (when given) says it will not come.
HWND waitForWindow(DWORD timeoutMs, const WindowQuery& query,
                   const std::function<bool()>& hopeless = nullptr);

// Wide text: the titles carry an umlaut, and ANSI reads of another
// process's windows depend on its code page.
std::wstring wideWindowText(HWND window);
