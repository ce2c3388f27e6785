#include <windows.h>

#include "engine/platform/pages.h"

void* obtainPages(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void releasePages(void* block, std::size_t) {
    if (block) VirtualFree(block, 0, MEM_RELEASE);
}

std::vector<std::uint64_t> freeAddressRegions() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const auto granule = static_cast<std::uintptr_t>(info.dwAllocationGranularity);
    const auto low = reinterpret_cast<std::uintptr_t>(info.lpMinimumApplicationAddress);
    const auto high = reinterpret_cast<std::uintptr_t>(info.lpMaximumApplicationAddress);
    std::vector<std::uint64_t> regions;
    MEMORY_BASIC_INFORMATION region;
    for (std::uintptr_t at = low; at < high;) {
        if (VirtualQuery(reinterpret_cast<void*>(at), &region, sizeof region) == 0) break;
        const auto base = reinterpret_cast<std::uintptr_t>(region.BaseAddress);
        const std::uintptr_t end = base + region.RegionSize;
        if (end <= at) break;
        // A block can start only on an allocation granule.
        const std::uintptr_t usable = (base + granule - 1) / granule * granule;
        if (region.State == MEM_FREE && end > usable) regions.push_back(end - usable);
        at = end;
    }
    return regions;
}

std::uint64_t addressGranule() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwAllocationGranularity;
}

std::uint64_t availableMemoryBytes() {
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? status.ullAvailPhys : 0;
}
