// The machine's memory nodes with the CPUs of each, and blocks whose pages
// are asked to come from one node. hwloc on Linux, the NUMA calls of Win32
// on Windows; tests put a fake machine of several nodes in its place.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct MemoryNode {
    int id = 0;             // the system's number, as a block is asked for it
    std::vector<int> cpus;  // those this process may run on, as binding takes them
};

// What a block was asked for and what the system says it got.
struct NodeBinding {
    int node = -1;       // asked for
    std::string policy;  // "bind" (hwloc), "preferred" (Windows), "none": nothing asked
    bool bound = false;  // the system says the block's pages come from that node alone
    std::string why;     // when not bound: what said no
};

class MemoryNodes {
public:
    virtual ~MemoryNodes() = default;

    // Every node, in the system's order; empty when the system does not say.
    virtual std::vector<MemoryNode> nodes() = 0;
    // An untouched block of whole pages asked to lie on `node`. When the
    // binding is refused the block is still given, unbound, and `binding`
    // says so; nullptr only when there is no memory.
    virtual void* obtainOn(int node, std::size_t bytes, NodeBinding& binding) = 0;
    virtual void release(void* block, std::size_t bytes) = 0;
};

MemoryNodes& systemMemoryNodes();
