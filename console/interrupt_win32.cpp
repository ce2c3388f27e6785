#include <windows.h>

#include "console/interrupt.h"

namespace {

// Runs on a thread of its own that the system starts for each event.
BOOL WINAPI onConsoleControl(DWORD event) noexcept {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    requestInterrupt();
    return TRUE;
}

}  // namespace

bool installInterruptHandler() { return SetConsoleCtrlHandler(onConsoleControl, TRUE) != 0; }
