/*
 * Opens one handle to a process in the constructor, reads the working set figures through it and
 * closes it in the destructor; a failed open surfaces as an empty reading.
 */
#include "tests/e2e/process_memory.h"

#include <psapi.h>

ProcessMemory::ProcessMemory(DWORD processId)
    : handle(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, processId)) {}

ProcessMemory::~ProcessMemory() {
    if (handle != nullptr) {
        CloseHandle(handle);
    }
}

std::optional<MemoryReading> ProcessMemory::read() const {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (handle == nullptr || !GetProcessMemoryInfo(handle, &counters, sizeof counters)) {
        return std::nullopt;
    }
    return MemoryReading{counters.WorkingSetSize, counters.PeakWorkingSetSize};
}
