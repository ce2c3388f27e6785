// What the label asks of the window manager that leaves no trace a test can
// read back: the rectangles it invalidates (the system clips them to the
// window) and the timers it starts (their interval cannot be queried).
// While a log exists, this program's imports of InvalidateRect and SetTimer
// lead to recorders that note each call and pass it on.
#pragma once

#include <windows.h>

#include <vector>

struct InvalidateCall {
    HWND window;
    bool whole;  // no rectangle: the whole client area
    RECT rect;
    BOOL erase;
};

struct TimerCall {
    HWND window;
    UINT_PTR id;
    UINT milliseconds;
};

class WindowCallLog {
public:
    WindowCallLog();
    ~WindowCallLog();
    WindowCallLog(const WindowCallLog&) = delete;
    WindowCallLog& operator=(const WindowCallLog&) = delete;

    // The calls for one window, in order.
    std::vector<InvalidateCall> invalidations(HWND window) const;
    std::vector<TimerCall> timers(HWND window) const;
    void clear();

private:
    static BOOL WINAPI recordInvalidate(HWND window, const RECT* rect, BOOL erase);
    static UINT_PTR WINAPI recordSetTimer(HWND window, UINT_PTR id, UINT ms, TIMERPROC proc);

    std::vector<InvalidateCall> invalidateCalls;
    std::vector<TimerCall> timerCalls;
};
