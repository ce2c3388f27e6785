#include <unistd.h>

#include <algorithm>

#include "engine/platform/memory_limit.h"
#include "engine/platform/pages.h"

MemoryRoom memoryRoom() {
    const MemoryRoom room = linuxMemoryRoom("");
    if (room.bound != MemoryBound::Unknown) return room;
#ifdef _SC_AVPHYS_PAGES
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && size > 0)
        return {static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size),
                MemoryBound::System};
#endif
    return {};
}

std::uint64_t availableMemoryBytes() {
    const MemoryRoom room = memoryRoom();
    // 0 means that nothing says; a cgroup already at its limit gives none,
    // and one byte is as good as none to every buffer.
    if (room.bound == MemoryBound::Unknown) return 0;
    return std::max<std::uint64_t>(room.bytes, 1);
}
