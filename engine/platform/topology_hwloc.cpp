/*
 * Answers the topology calls through hwloc, from one machine description that the functions here
 * share. The first call loads it; when loading fails, reading and binding return false and the raw
 * handle is null. CPU ids are the operating system's numbers, so an id from the reading can go
 * straight to binding, while cores and packages carry hwloc's logical numbers.
 */
#include <hwloc.h>
#include <sched.h>

#include "engine/platform/hwloc_machine.h"
#include "engine/platform/topology.h"

namespace {

// One topology for the process, loaded on first use; hwloc allows binding
// from several threads through one loaded topology.
class Machine {
public:
    Machine() {
        // Both failure exits leave `loaded` false, so the destructor never destroys a topology
        // that was not initialised or is already gone.
        if (hwloc_topology_init(&topo) != 0) return;
        if (hwloc_topology_load(topo) != 0) {
            hwloc_topology_destroy(topo);
            return;
        }
        loaded = true;
    }
    ~Machine() {
        if (loaded) hwloc_topology_destroy(topo);
    }
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    hwloc_topology_t topo{};
    bool loaded = false;
};

Machine& machine() {
    // Initialised once even when threads race here; a failed load is kept, not retried.
    static Machine shared;
    return shared;
}

int logicalIndexOf(hwloc_topology_t topo, hwloc_obj_t pu, hwloc_obj_type_t type) {
    const hwloc_obj_t above = hwloc_get_ancestor_obj_by_type(topo, type, pu);
    return above ? static_cast<int>(above->logical_index) : 0;
}

}  // namespace

// The handle stays owned by the shared Machine: callers must not destroy it.
hwloc_topology_t loadedHwloc() {
    Machine& m = machine();
    return m.loaded ? m.topo : nullptr;
}

bool readTopology(Topology& topology) {
    Machine& m = machine();
    if (!m.loaded) return false;
    hwloc_bitmap_t allowed = hwloc_bitmap_alloc();
    if (!allowed) return false;
    // The process's affinity, within the cpuset it is allowed.
    if (hwloc_get_cpubind(m.topo, allowed, HWLOC_CPUBIND_PROCESS) != 0)
        hwloc_bitmap_copy(allowed, hwloc_topology_get_allowed_cpuset(m.topo));
    hwloc_bitmap_and(allowed, allowed, hwloc_topology_get_allowed_cpuset(m.topo));

    Topology found;
    const int count = hwloc_get_nbobjs_by_type(m.topo, HWLOC_OBJ_PU);
    for (int i = 0; i < count; ++i) {
        const hwloc_obj_t pu =
            hwloc_get_obj_by_type(m.topo, HWLOC_OBJ_PU, static_cast<unsigned>(i));
        // Affinity sets are indexed by OS number, not by `i`, which counts in logical order.
        if (!pu || !hwloc_bitmap_isset(allowed, pu->os_index)) continue;
        LogicalCpu cpu;
        cpu.id = static_cast<int>(pu->os_index);
        const hwloc_obj_t core = hwloc_get_ancestor_obj_by_type(m.topo, HWLOC_OBJ_CORE, pu);
        // Without a core object each hardware thread counts as its own core.
        cpu.core =
            core ? static_cast<int>(core->logical_index) : static_cast<int>(pu->logical_index);
        cpu.threadInCore = core ? static_cast<int>(pu->sibling_rank) : 0;
        cpu.package = logicalIndexOf(m.topo, pu, HWLOC_OBJ_PACKAGE);
        const int node = pu->nodeset ? hwloc_bitmap_first(pu->nodeset) : 0;
        // An empty nodeset gives -1, which becomes node 0.
        cpu.node = node > 0 ? node : 0;
        found.cpus.push_back(cpu);
    }
    hwloc_bitmap_free(allowed);
    if (found.cpus.empty()) return false;
    const int nodes = hwloc_get_nbobjs_by_type(m.topo, HWLOC_OBJ_NUMANODE);
    found.nodes = nodes > 0 ? nodes : 1;
    // Assigned only once everything succeeded, so a false return leaves the caller's value
    // untouched.
    topology = found;
    return true;
}

bool bindCurrentThread(int cpu) {
    Machine& m = machine();
    if (!m.loaded || cpu < 0) return false;
    hwloc_bitmap_t set = hwloc_bitmap_alloc();
    if (!set) return false;
    hwloc_bitmap_only(set, static_cast<unsigned>(cpu));
    const bool bound = hwloc_set_cpubind(m.topo, set, HWLOC_CPUBIND_THREAD) == 0;
    hwloc_bitmap_free(set);
    return bound;
}

int currentCpu() { return sched_getcpu(); }
