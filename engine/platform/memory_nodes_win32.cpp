#include <windows.h>

#include <cstring>

#include "engine/platform/memory_nodes.h"
#include "engine/platform/pages.h"

namespace {

constexpr int MASK_BITS = static_cast<int>(sizeof(KAFFINITY) * 8);

// Newer than the oldest systems the program starts on, so found at run time.
using NodeMaskCall = BOOL(WINAPI*)(USHORT, PGROUP_AFFINITY);
using NumaAllocCall = LPVOID(WINAPI*)(HANDLE, LPVOID, SIZE_T, DWORD, DWORD, DWORD);

template <typename Call>
Call kernelCall(const char* name) {
    Call call = nullptr;
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    const FARPROC found = kernel ? GetProcAddress(kernel, name) : nullptr;
    static_assert(sizeof call == sizeof found, "a procedure is one pointer");
    std::memcpy(&call, &found, sizeof call);
    return call;
}

// The processor group the process runs in: its CPUs are bits of that
// group's mask, as binding takes them.
WORD processGroup() {
    PROCESSOR_NUMBER number{};
    GetCurrentProcessorNumberEx(&number);
    return number.Group;
}

class Win32MemoryNodes : public MemoryNodes {
public:
    std::vector<MemoryNode> nodes() override {
        std::vector<MemoryNode> found;
        ULONG highest = 0;
        DWORD_PTR processMask = 0, systemMask = 0;
        if (!GetNumaHighestNodeNumber(&highest) ||
            !GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask))
            return found;
        const auto nodeMask = kernelCall<NodeMaskCall>("GetNumaNodeProcessorMaskEx");
        const WORD group = processGroup();
        for (ULONG id = 0; id <= highest; ++id) {
            MemoryNode node;
            node.id = static_cast<int>(id);
            GROUP_AFFINITY affinity{};
            ULONGLONG oldMask = 0;
            KAFFINITY mask = 0;
            // The older call, of the first group only, where the newer is
            // missing or refuses (Wine's is a stub).
            if (nodeMask && nodeMask(static_cast<USHORT>(id), &affinity))
                mask = affinity.Group == group ? affinity.Mask : 0;
            else if (group == 0 && GetNumaNodeProcessorMask(static_cast<UCHAR>(id), &oldMask))
                mask = static_cast<KAFFINITY>(oldMask);
            // A node in another group has no CPU this process can bind to.
            mask &= processMask;
            for (int cpu = 0; cpu < MASK_BITS; ++cpu)
                if ((mask >> cpu) & 1u) node.cpus.push_back(cpu);
            found.push_back(node);
        }
        return found;
    }

    // Windows takes the node as the preferred one: the pages come from it
    // while it has them.
    void* obtainOn(int node, std::size_t bytes, NodeBinding& binding) override {
        binding = NodeBinding{node, "preferred", false, ""};
        const auto alloc = kernelCall<NumaAllocCall>("VirtualAllocExNuma");
        ULONG highest = 0;
        if (!GetNumaHighestNodeNumber(&highest) || node < 0 || ULONG(node) > highest) {
            binding.why = "the machine has no such node";
        } else if (alloc) {
            void* block = alloc(GetCurrentProcess(), nullptr, bytes, MEM_RESERVE | MEM_COMMIT,
                                PAGE_READWRITE, static_cast<DWORD>(node));
            if (block) {
                binding.bound = true;
                return block;
            }
            binding.why = "VirtualAllocExNuma refused the node";
        } else {
            binding.why = "this system has no VirtualAllocExNuma";
        }
        return obtainPages(bytes, PageChoice::System);
    }

    void release(void* block, std::size_t bytes) override {
        releasePages(block, bytes, PageChoice::System);
    }
};

}  // namespace

MemoryNodes& systemMemoryNodes() {
    static Win32MemoryNodes nodes;
    return nodes;
}
