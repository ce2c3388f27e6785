#include <windows.h>

#include "console/sys/interrupt.h"
#include "console/sys/interrupt_wake.h"

namespace {

// After a close, log-off or shut-down event the system ends the process as
// soon as the handler returns, and in any case after about five seconds.
constexpr DWORD CLOSE_GRACE_MS = 10000;

// Runs on a thread of its own that the system starts for each event.
BOOL WINAPI onConsoleControl(DWORD event) noexcept { return handleConsoleEvent(event); }

// The thread whose write waits, with the right to cancel its I/O; the lock
// keeps its handle open while a request cancels through it.
SRWLOCK writerLock = SRWLOCK_INIT;
HANDLE writer = nullptr;

}  // namespace

WaitingWrite::WaitingWrite() {
    HANDLE self = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    AcquireSRWLockExclusive(&writerLock);
    writer = self;
    ReleaseSRWLockExclusive(&writerLock);
}

WaitingWrite::~WaitingWrite() {
    AcquireSRWLockExclusive(&writerLock);
    const HANDLE self = writer;
    writer = nullptr;
    ReleaseSRWLockExclusive(&writerLock);
    if (self) CloseHandle(self);
}

// Requests come on a thread of the system's, never inside the writer: a
// lock is safe here.
void wakeWaitingWrites() noexcept {
    AcquireSRWLockExclusive(&writerLock);
    if (writer) CancelSynchronousIo(writer);
    ReleaseSRWLockExclusive(&writerLock);
}

bool handleConsoleEvent(unsigned long event) {
    const int signal = signalForConsoleEvent(event);
    if (signal == 0) return false;
    requestInterrupt(signal);
    // The run prints its summary and exits, which ends this thread too.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) Sleep(CLOSE_GRACE_MS);
    return true;
}

int signalForConsoleEvent(unsigned long event) {
    switch (event) {
    case CTRL_C_EVENT: return SIGNAL_INT;
    case CTRL_BREAK_EVENT: return SIGNAL_BREAK;
    case CTRL_CLOSE_EVENT: return SIGNAL_HUP;  // the terminal went away, as a hang-up
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: return SIGNAL_TERM;
    default: return 0;
    }
}

bool installInterruptHandler() { return SetConsoleCtrlHandler(onConsoleControl, TRUE) != 0; }
