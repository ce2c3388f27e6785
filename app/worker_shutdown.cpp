#include "app/worker_shutdown.h"

#include <windows.h>

#include "engine/measurement_worker.h"

bool stopWorkerServingMessages(std::uint32_t timeoutMs) {
    stopWorker();
    const DWORD start = GetTickCount();
    for (;;) {
        if (waitForWorkerEnd(10)) return true;
        // PeekMessage delivers pending sent messages even when it removes nothing.
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        if (GetTickCount() - start >= timeoutMs) return waitForWorkerEnd(0);
    }
}
