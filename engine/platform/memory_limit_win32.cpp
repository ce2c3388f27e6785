#include "engine/platform/memory_limit.h"
#include "engine/platform/pages.h"

// No cgroups here: the room is the physical memory the system has available.
MemoryRoom memoryRoom() {
    const std::uint64_t available = availableMemoryBytes();
    if (available == 0) return {};
    return {available, MemoryBound::System};
}
