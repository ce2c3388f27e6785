// Reads another process's memory figures from outside, as a task manager
// does: through a query handle of our own, not through the program.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

struct MemoryReading {
    std::uint64_t workingSet = 0;
    // The system's own high-water mark, which also sees peaks between reads.
    std::uint64_t peakWorkingSet = 0;
};

class ProcessMemory {
public:
    explicit ProcessMemory(DWORD processId);
    ~ProcessMemory();
    ProcessMemory(const ProcessMemory&) = delete;
    ProcessMemory& operator=(const ProcessMemory&) = delete;

    bool opened() const { return handle != nullptr; }
    std::optional<MemoryReading> read() const;

private:
    HANDLE handle = nullptr;
};

constexpr std::uint64_t MIB = 1048576;

inline double inMib(std::uint64_t bytes) { return static_cast<double>(bytes) / MIB; }
