#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/platform/pages.h"

namespace {

// The token's calls, from advapi32 loaded only when huge pages are asked
// for: a DLL mapped at every start would split the address space that the
// largest buffers need whole.
struct TokenCalls {
    decltype(&::OpenProcessToken) openProcessToken = nullptr;
    decltype(&::LookupPrivilegeValueA) lookupPrivilegeValue = nullptr;
    decltype(&::AdjustTokenPrivileges) adjustTokenPrivileges = nullptr;
    decltype(&::GetTokenInformation) getTokenInformation = nullptr;
};

template <typename Call>
void find(HMODULE library, const char* name, Call& call) {
    const FARPROC found = GetProcAddress(library, name);
    static_assert(sizeof call == sizeof found, "a procedure is one pointer");
    std::memcpy(&call, &found, sizeof call);
}

bool loadTokenCalls(TokenCalls& calls) {
    const HMODULE library = LoadLibraryA("advapi32.dll");
    if (!library) return false;
    find(library, "OpenProcessToken", calls.openProcessToken);
    find(library, "LookupPrivilegeValueA", calls.lookupPrivilegeValue);
    find(library, "AdjustTokenPrivileges", calls.adjustTokenPrivileges);
    find(library, "GetTokenInformation", calls.getTokenInformation);
    return calls.openProcessToken && calls.lookupPrivilegeValue && calls.adjustTokenPrivileges &&
           calls.getTokenInformation;
}

// Whether the token's privileges list `luid` as enabled now.
bool privilegeEnabled(const TokenCalls& calls, HANDLE token, const LUID& luid) {
    DWORD size = 0;
    calls.getTokenInformation(token, TokenPrivileges, nullptr, 0, &size);
    if (size == 0) return false;
    std::vector<unsigned char> data(size);
    if (!calls.getTokenInformation(token, TokenPrivileges, data.data(), size, &size)) return false;
    const auto* held = reinterpret_cast<const TOKEN_PRIVILEGES*>(data.data());
    for (DWORD i = 0; i < held->PrivilegeCount; ++i) {
        const LUID_AND_ATTRIBUTES& privilege = held->Privileges[i];
        if (privilege.Luid.LowPart == luid.LowPart && privilege.Luid.HighPart == luid.HighPart)
            return (privilege.Attributes & SE_PRIVILEGE_ENABLED) != 0;
    }
    return false;
}

// What starting a thread takes of the address space: the stack the program's
// header asks for, and under Wine a further megabyte beside it.
std::size_t threadStackBytes() {
    const auto* image = reinterpret_cast<const unsigned char*>(GetModuleHandleA(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    return static_cast<std::size_t>(nt->OptionalHeader.SizeOfStackReserve) + (std::size_t{1} << 20);
}

}  // namespace

void* obtainPages(std::size_t bytes, PageChoice pages) {
    if (bytes == 0) return nullptr;
    if (pages != PageChoice::Huge)
        return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    // Large pages are committed whole, in multiples of the smallest one,
    // and only for a process whose lock-pages privilege is enabled.
    const SIZE_T large = GetLargePageMinimum();
    if (large == 0 || bytes > SIZE_MAX - large) return nullptr;
    const SIZE_T length = (bytes + large - 1) / large * large;
    return VirtualAlloc(nullptr, length, MEM_LARGE_PAGES | MEM_RESERVE | MEM_COMMIT,
                        PAGE_READWRITE);
}

void releasePages(void* block, std::size_t, PageChoice) {
    if (block) VirtualFree(block, 0, MEM_RELEASE);
}

std::uint64_t hugePageBytes(const std::vector<PageSpan>& blocks, PageChoice pages) {
    std::uint64_t huge = 0;
    if (pages == PageChoice::Huge)
        for (const PageSpan& span : blocks) huge += span.bytes;
    return huge;
}

HugePageAccess readyHugePages() {
    if (GetLargePageMinimum() == 0) return HugePageAccess::Unsupported;
    TokenCalls calls;
    if (!loadTokenCalls(calls)) return HugePageAccess::NotEnabled;
    HANDLE token = nullptr;
    if (!calls.openProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        return HugePageAccess::NotEnabled;
    TOKEN_PRIVILEGES wanted{};
    wanted.PrivilegeCount = 1;
    wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    HugePageAccess access = HugePageAccess::NotEnabled;
    if (calls.lookupPrivilegeValue(nullptr, "SeLockMemoryPrivilege", &wanted.Privileges[0].Luid)) {
        // AdjustTokenPrivileges succeeds for a privilege the token lacks,
        // saying so only through the last error.
        SetLastError(ERROR_SUCCESS);
        const BOOL adjusted =
            calls.adjustTokenPrivileges(token, FALSE, &wanted, 0, nullptr, nullptr);
        if (adjusted && GetLastError() == ERROR_NOT_ALL_ASSIGNED)
            access = HugePageAccess::NotHeld;
        else if (adjusted)
            access = privilegeEnabled(calls, token, wanted.Privileges[0].Luid)
                         ? HugePageAccess::Ready
                         : HugePageAccess::NotEnabled;
    }
    CloseHandle(token);
    return access;
}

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
