/*
 * Reads the topology from Windows' processor records and binds through affinity masks, all within
 * one processor group. readTopology fills a table indexed by bit position in the group's mask:
 * core records mark which CPUs exist, package and node records add to the same entries, and the
 * process mask then picks those returned. The ids are therefore relative to the group, the form in
 * which bindCurrentThread and currentCpu use them too.
 */
#include <windows.h>

#include <vector>

#include "engine/platform/topology.h"

namespace {

// A process runs in one processor group, and a 32-bit one sees at most 32
// of its CPUs: the affinity masks are that wide.
constexpr int MASK_BITS = static_cast<int>(sizeof(KAFFINITY) * 8);

// The group this process runs in: not always the first on a machine with
// more than 64 logical CPUs.
WORD processGroup() {
    // Taken from the CPU the calling thread is on at this moment.
    PROCESSOR_NUMBER number{};
    GetCurrentProcessorNumberEx(&number);
    return number.Group;
}

bool inMask(KAFFINITY mask, int cpu) { return ((mask >> cpu) & 1u) != 0; }

// Applies `visit` to every record of one relation.
template <typename Visit>
bool eachRecord(LOGICAL_PROCESSOR_RELATIONSHIP relation, Visit visit) {
    DWORD length = 0;
    // With no buffer this call only reports the size needed, so its failure is expected and
    // `length` is what counts.
    GetLogicalProcessorInformationEx(relation, nullptr, &length);
    if (length == 0) return false;
    std::vector<unsigned char> records(length);
    auto* first = reinterpret_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(records.data());
    if (!GetLogicalProcessorInformationEx(relation, first, &length)) return false;
    for (DWORD at = 0; at < length;) {
        auto* info =
            reinterpret_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(records.data() + at);
        // Records differ in length and are walked by their own Size; a zero would keep the loop in
        // place forever.
        if (info->Size == 0) break;
        visit(*info);
        at += info->Size;
    }
    return true;
}

}  // namespace

bool readTopology(Topology& topology) {
    DWORD_PTR processMask = 0, systemMask = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask)) return false;
    const WORD group = processGroup();
    std::vector<LogicalCpu> byId(MASK_BITS);
    std::vector<bool> seen(MASK_BITS, false);
    int core = 0;
    const bool cores = eachRecord(RelationProcessorCore, [&](const auto& info) {
        // A core lies within one group, so its first mask is enough; a core of another group gets
        // an empty mask and marks nothing. A third record with mask 1100 in binary makes CPUs 2
        // and 3 threads 0 and 1 of core 2.
        const KAFFINITY mask =
            info.Processor.GroupMask[0].Group == group ? info.Processor.GroupMask[0].Mask : 0;
        int thread = 0;
        for (int cpu = 0; cpu < MASK_BITS; ++cpu) {
            if (!inMask(mask, cpu)) continue;
            byId[cpu].id = cpu;
            byId[cpu].core = core;
            byId[cpu].threadInCore = thread++;
            seen[cpu] = true;
        }
        // Cores of other groups take a number too, which keeps the numbering machine-wide.
        ++core;
    });
    if (!cores) return false;
    Topology found;
    int package = 0;
    eachRecord(RelationProcessorPackage, [&](const auto& info) {
        // Unlike a core, a package may span several groups, so each of its masks is looked at.
        for (WORD g = 0; g < info.Processor.GroupCount; ++g)
            for (int cpu = 0; cpu < MASK_BITS; ++cpu)
                if (info.Processor.GroupMask[g].Group == group &&
                    inMask(info.Processor.GroupMask[g].Mask, cpu))
                    byId[cpu].package = package;
        ++package;
    });
    int nodes = 0;
    eachRecord(RelationNumaNode, [&](const auto& info) {
        // Counted before the group test, so the total includes nodes whose CPUs lie in another
        // group.
        ++nodes;
        if (info.NumaNode.GroupMask.Group != group) return;
        for (int cpu = 0; cpu < MASK_BITS; ++cpu)
            if (inMask(info.NumaNode.GroupMask.Mask, cpu))
                byId[cpu].node = static_cast<int>(info.NumaNode.NodeNumber);
    });
    for (int cpu = 0; cpu < MASK_BITS; ++cpu)
        if (seen[cpu] && inMask(processMask, cpu)) found.cpus.push_back(byId[cpu]);
    if (found.cpus.empty()) return false;
    found.nodes = nodes > 0 ? nodes : 1;
    topology = found;
    return true;
}

bool bindCurrentThread(int cpu) {
    // A shift by the mask's width or more is undefined, so such ids are refused first.
    if (cpu < 0 || cpu >= MASK_BITS) return false;
    // The one is widened before the shift, so CPU 40 still has a bit in a 64-bit mask. The call
    // returns the previous mask, 0 on failure.
    return SetThreadAffinityMask(GetCurrentThread(), static_cast<DWORD_PTR>(1) << cpu) != 0;
}

int currentCpu() { return static_cast<int>(GetCurrentProcessorNumber()); }
