/*
 * Lists the NUMA nodes with the CPUs this process may use, and gives out page blocks with a bind
 * request set on them, both through the one topology of loadedHwloc. A refusal at any step leaves
 * its reason in the binding and the block is still returned. Only after an accepted request does
 * readBinding ask the system what it holds, and that answer alone can set bound.
 */
#include <hwloc.h>

#include <string>

#include "engine/platform/hwloc_machine.h"
#include "engine/platform/memory_nodes.h"
#include "engine/platform/pages.h"

namespace {

// A bitmap freed when it goes out of scope.
class Bitmap {
public:
    Bitmap() : set(hwloc_bitmap_alloc()) {}
    ~Bitmap() { hwloc_bitmap_free(set); }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    // Null when the allocation failed, so it is tested before hwloc is given it to fill; freeing
    // null does nothing.
    hwloc_bitmap_t set;
};

// The CPUs this process may run on, as readTopology takes them.
bool allowedCpus(hwloc_topology_t topo, hwloc_bitmap_t allowed) {
    // If the process's binding cannot be read, every CPU the topology allows stands in for it.
    if (hwloc_get_cpubind(topo, allowed, HWLOC_CPUBIND_PROCESS) != 0)
        hwloc_bitmap_copy(allowed, hwloc_topology_get_allowed_cpuset(topo));
    // A binding may name CPUs outside the topology's allowed set: 0-7 with 0-3 allowed leaves 0-3.
    return hwloc_bitmap_and(allowed, allowed, hwloc_topology_get_allowed_cpuset(topo)) == 0;
}

// What the system now holds for the block: bound to `node` alone, or why not.
void readBinding(hwloc_topology_t topo, const void* block, std::size_t bytes, int node,
                 NodeBinding& binding) {
    Bitmap got;
    hwloc_membind_policy_t policy = HWLOC_MEMBIND_DEFAULT;
    if (!got.set || hwloc_get_area_membind(topo, block, bytes, got.set, &policy,
                                           HWLOC_MEMBIND_BYNODESET) != 0) {
        binding.why = "the system cannot say where the block lies";
        return;
    }
    // Asked for node 0, a set of 0 and 1 fails the count and a set of 1 alone fails the bit test.
    const bool alone =
        hwloc_bitmap_weight(got.set) == 1 && hwloc_bitmap_isset(got.set, unsigned(node));
    // The right node is not enough: under another policy than bind, pages may still come from
    // elsewhere.
    binding.bound = policy == HWLOC_MEMBIND_BIND && alone;
    if (binding.bound) return;
    char nodes[64] = "";
    hwloc_bitmap_list_snprintf(nodes, sizeof nodes, got.set);
    binding.why = std::string("the system reports it on nodes ") + nodes +
                  (policy == HWLOC_MEMBIND_BIND ? "" : " with another policy");
}

class HwlocMemoryNodes : public MemoryNodes {
public:
    std::vector<MemoryNode> nodes() override {
        std::vector<MemoryNode> found;
        const hwloc_topology_t topo = loadedHwloc();
        Bitmap allowed, cpus;
        if (!topo || !allowed.set || !cpus.set || !allowedCpus(topo, allowed.set)) return found;
        const int count = hwloc_get_nbobjs_by_type(topo, HWLOC_OBJ_NUMANODE);
        for (int i = 0; i < count; ++i) {
            const hwloc_obj_t node =
                hwloc_get_obj_by_type(topo, HWLOC_OBJ_NUMANODE, static_cast<unsigned>(i));
            if (!node) continue;
            MemoryNode entry;
            entry.id = static_cast<int>(node->os_index);
            // A node without a CPU set of its own is given all the allowed CPUs.
            hwloc_bitmap_and(cpus.set, node->cpuset ? node->cpuset : allowed.set, allowed.set);
            // In the order readTopology lists them: by the PUs' logical order.
            for (hwloc_obj_t pu = hwloc_get_next_obj_inside_cpuset_by_type(topo, cpus.set,
                                                                           HWLOC_OBJ_PU, nullptr);
                 pu;
                 pu = hwloc_get_next_obj_inside_cpuset_by_type(topo, cpus.set, HWLOC_OBJ_PU, pu))
                entry.cpus.push_back(static_cast<int>(pu->os_index));
            // Added even when no allowed CPU lies in it, so its cpus may be empty.
            found.push_back(entry);
        }
        return found;
    }

    // The binding is set before the first touch, which is when the system
    // decides a page's node.
    void* obtainOn(int node, std::size_t bytes, NodeBinding& binding) override {
        // Starts out unbound, so each early return below only has to add its reason.
        binding = NodeBinding{node, "bind", false, ""};
        void* block = obtainPages(bytes, PageChoice::System);
        if (!block) return nullptr;
        const hwloc_topology_t topo = loadedHwloc();
        Bitmap asked;
        if (!topo || !asked.set) {
            binding.why = "hwloc cannot bind here";
            return block;
        }
        // The sign is tested first, as the cast would turn -1 into a huge index.
        if (node < 0 || !hwloc_get_numanode_obj_by_os_index(topo, static_cast<unsigned>(node))) {
            binding.why = "the machine has no such node";
            return block;
        }
        hwloc_bitmap_only(asked.set, static_cast<unsigned>(node));
        // BYNODESET makes hwloc read the bits as node numbers; without it, bit 1 would mean CPU 1.
        if (hwloc_set_area_membind(topo, block, bytes, asked.set, HWLOC_MEMBIND_BIND,
                                   HWLOC_MEMBIND_BYNODESET | HWLOC_MEMBIND_STRICT) != 0) {
            binding.why = "the system refused the binding";
            return block;
        }
        readBinding(topo, block, bytes, node, binding);
        return block;
    }

    void release(void* block, std::size_t bytes) override {
        releasePages(block, bytes, PageChoice::System);
    }
};

}  // namespace

MemoryNodes& systemMemoryNodes() {
    // Built on the first call and shared by all callers, who do not own it.
    static HwlocMemoryNodes nodes;
    return nodes;
}
