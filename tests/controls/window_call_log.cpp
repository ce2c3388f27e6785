/*
 * Redirects two import table entries to static recorders while a log object lives, and puts the
 * saved addresses back when it is destroyed. The recorders have no object of their own, so they
 * reach the log through a file-level pointer, append the call to it and forward to the saved
 * function. Calls that do not go through these entries are not seen.
 */
#include "tests/controls/window_call_log.h"

#include <gtest/gtest.h>

// The import table entries the calls go through (mingw-w64, i686 names).
extern "C" decltype(&InvalidateRect) importedInvalidateRect __asm__("__imp__InvalidateRect@12");
extern "C" decltype(&SetTimer) importedSetTimer __asm__("__imp__SetTimer@16");

namespace {

WindowCallLog* active = nullptr;
decltype(&InvalidateRect) realInvalidate = nullptr;
decltype(&SetTimer) realSetTimer = nullptr;

template <typename Function>
void swapEntry(Function& entry, Function replacement) {
    DWORD previous = 0;
    // The page holding an import entry may be read-only, so it is made writable for this one store
    // and then given its earlier protection again.
    VirtualProtect(&entry, sizeof entry, PAGE_READWRITE, &previous);
    entry = replacement;
    VirtualProtect(&entry, sizeof entry, previous, &previous);
}

}  // namespace

WindowCallLog::WindowCallLog() {
    EXPECT_EQ(active, nullptr) << "one log at a time";
    active = this;
    // Both real addresses must be read before the swaps; read afterwards they would be the
    // recorders, which would then call themselves without end.
    realInvalidate = importedInvalidateRect;
    realSetTimer = importedSetTimer;
    swapEntry(importedInvalidateRect, &WindowCallLog::recordInvalidate);
    swapEntry(importedSetTimer, &WindowCallLog::recordSetTimer);
}

WindowCallLog::~WindowCallLog() {
    swapEntry(importedInvalidateRect, realInvalidate);
    swapEntry(importedSetTimer, realSetTimer);
    active = nullptr;
}

std::vector<InvalidateCall> WindowCallLog::invalidations(HWND window) const {
    std::vector<InvalidateCall> out;
    for (const InvalidateCall& call : invalidateCalls)
        if (call.window == window) out.push_back(call);
    return out;
}

std::vector<TimerCall> WindowCallLog::timers(HWND window) const {
    std::vector<TimerCall> out;
    for (const TimerCall& call : timerCalls)
        if (call.window == window) out.push_back(call);
    return out;
}

void WindowCallLog::clear() {
    invalidateCalls.clear();
    timerCalls.clear();
}

BOOL WINAPI WindowCallLog::recordInvalidate(HWND window, const RECT* rect, BOOL erase) {
    // The rectangle is copied because the caller's RECT may be gone when a test reads the log; a
    // null pointer becomes whole = true with a zeroed RECT.
    if (active != nullptr)
        active->invalidateCalls.push_back({window, rect == nullptr, rect ? *rect : RECT{}, erase});
    return realInvalidate(window, rect, erase);
}

UINT_PTR WINAPI WindowCallLog::recordSetTimer(HWND window, UINT_PTR id, UINT ms, TIMERPROC proc) {
    if (active != nullptr) active->timerCalls.push_back({window, id, ms});
    return realSetTimer(window, id, ms, proc);
}
