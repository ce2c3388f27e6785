// How much memory this process may still obtain without being ended for it:
// what the system has available and, on Linux, what the process's memory
// cgroup still allows, whichever is smaller. One source file per system;
// reading Linux's files under a root of the caller's choosing is
// memory_room.cpp, so that tests can lay out a machine of their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Which of the limits the room is.
enum class MemoryBound { Unknown, System, Cgroup };

struct MemoryRoom {
    std::uint64_t bytes = 0;  // 0 with Unknown: nothing says
    MemoryBound bound = MemoryBound::Unknown;
};

// This process, now.
MemoryRoom memoryRoom();

// MemAvailable of `root`/proc/meminfo; nullopt when it cannot be read.
std::optional<std::uint64_t> meminfoAvailable(const std::string& root);

// What this process's memory cgroup and each one above it still allow,
// the least of their limits less their use: cgroup v1's
// memory.limit_in_bytes and memory.usage_in_bytes, or v2's memory.max and
// memory.current, the use less the inactive file cache memory.stat counts
// (the system takes that back before it kills), found through `root`/proc/self/cgroup and
// `root`/proc/self/mountinfo. nullopt when no cgroup sets a limit or none
// can be read.
std::optional<std::uint64_t> cgroupRoom(const std::string& root);

// The smaller of the two under `root` ("" for this system's own files).
MemoryRoom linuxMemoryRoom(const std::string& root);
