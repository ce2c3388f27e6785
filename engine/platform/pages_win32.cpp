#include <windows.h>

#include <cstdint>
#include <vector>

#include "engine/platform/pages.h"

void* obtainPages(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void releasePages(void* block, std::size_t) {
    if (block) VirtualFree(block, 0, MEM_RELEASE);
}

namespace {

// What starting a thread takes of the address space: the stack the program's
// header asks for, and under Wine a further megabyte beside it.
std::size_t threadStackBytes() {
    const auto* image = reinterpret_cast<const unsigned char*>(GetModuleHandleA(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    return static_cast<std::size_t>(nt->OptionalHeader.SizeOfStackReserve) + (std::size_t{1} << 20);
}

}  // namespace

// Tried rather than read off VirtualQuery: in a large-address-aware process
// under Wine the room above 2 GB shows as reserved, yet VirtualAlloc gives it.
// The reservations are the calls obtainPages and a thread's start make, in
// their order, so they land where the stacks and buffers will.
std::uint64_t blocksThatFit(std::uint64_t bytes, std::uint64_t most, int threads) {
    if (bytes == 0 || bytes > SIZE_MAX) return 0;
    std::vector<void*> stacks;
    for (int t = 0; t < threads; ++t)
        if (void* stack = VirtualAlloc(nullptr, threadStackBytes(), MEM_RESERVE, PAGE_NOACCESS))
            stacks.push_back(stack);
    std::vector<void*> held;
    while (held.size() < most) {
        void* block = VirtualAlloc(nullptr, static_cast<SIZE_T>(bytes), MEM_RESERVE, PAGE_NOACCESS);
        if (!block) break;
        held.push_back(block);
    }
    for (void* block : held) VirtualFree(block, 0, MEM_RELEASE);
    for (void* stack : stacks) VirtualFree(stack, 0, MEM_RELEASE);
    return held.size();
}

std::uint64_t addressSpaceBytes() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const auto low = reinterpret_cast<std::uintptr_t>(info.lpMinimumApplicationAddress);
    const auto high = reinterpret_cast<std::uintptr_t>(info.lpMaximumApplicationAddress);
    return static_cast<std::uint64_t>(high - low) + 1;
}

std::uint64_t availableMemoryBytes() {
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? status.ullAvailPhys : 0;
}
