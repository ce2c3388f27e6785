// Serves what is waiting in this thread's queue, for tests that drive their
// own windows without a message loop. Bounded: a window that keeps posting
// to itself cannot hold a test here.
#pragma once

#include <windows.h>

inline void pumpMessages(int most = 10000) {
    MSG msg;
    for (int i = 0; i < most && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}
