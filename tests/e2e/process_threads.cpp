/*
 * Finds the thread of a process with the most user-mode time in one snapshot, then suspends it.
 */
#include "tests/e2e/process_threads.h"

#include <tlhelp32.h>

#include <cstdint>

namespace {

std::uint64_t userTime(DWORD threadId) {
    HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, threadId);
    if (thread == nullptr) return 0;
    FILETIME created, ended, kernel, user;
    std::uint64_t time = 0;
    if (GetThreadTimes(thread, &created, &ended, &kernel, &user))
        time = (std::uint64_t{user.dwHighDateTime} << 32) | user.dwLowDateTime;
    CloseHandle(thread);
    return time;
}

}  // namespace

DWORD suspendBusiestThread(DWORD processId, DWORD exceptThread) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    DWORD busiest = 0;
    std::uint64_t most = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        // A thread snapshot covers the whole system, whatever process id it is given, so the owner
        // is checked here.
        if (entry.th32OwnerProcessID != processId || entry.th32ThreadID == exceptThread) continue;
        const std::uint64_t time = userTime(entry.th32ThreadID);
        // The first candidate is taken even at time 0, which is also what an unreadable thread
        // reports.
        if (busiest == 0 || time > most) {
            busiest = entry.th32ThreadID;
            most = time;
        }
    }
    CloseHandle(snapshot);
    if (busiest == 0) return 0;
    HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, busiest);
    if (thread == nullptr) return 0;
    // SuspendThread returns the previous suspend count, so 0 means success. Closing the handle
    // leaves the thread suspended.
    const bool held = SuspendThread(thread) != static_cast<DWORD>(-1);
    CloseHandle(thread);
    return held ? busiest : 0;
}
