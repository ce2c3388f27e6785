#include "console/run/matrix_shape.h"

#include <algorithm>

namespace {

// The nodes the topology gives its CPUs, in the order of their numbers.
std::vector<MemoryNode> nodesOfTopology(const Topology& topology) {
    std::vector<MemoryNode> nodes;
    for (const LogicalCpu& cpu : topology.cpus) {
        auto at = std::find_if(nodes.begin(), nodes.end(),
                               [&](const MemoryNode& n) { return n.id == cpu.node; });
        if (at == nodes.end()) at = nodes.insert(nodes.end(), MemoryNode{cpu.node, {}});
        at->cpus.push_back(cpu.id);
    }
    std::sort(nodes.begin(), nodes.end(),
              [](const MemoryNode& a, const MemoryNode& b) { return a.id < b.id; });
    return nodes;
}

}  // namespace

NodeMatrix matrixShape(const std::vector<MemoryNode>& nodes, const Topology& topology) {
    std::vector<MemoryNode> listed = nodes.empty() ? nodesOfTopology(topology) : nodes;
    if (listed.empty()) listed.push_back(MemoryNode{0, {}});
    NodeMatrix shape;
    for (MemoryNode& node : listed) {
        shape.columns.push_back(node.id);
        if (!topology.cpus.empty()) {
            // Only CPUs this process may run on, in the topology's order,
            // and only on their own node: hwloc lists a node of memory
            // alone (high-bandwidth or attached memory) with the CPUs
            // near it, whose own node is another.
            std::vector<int> usable;
            for (const LogicalCpu& cpu : topology.cpus)
                if (cpu.node == node.id &&
                    std::find(node.cpus.begin(), node.cpus.end(), cpu.id) != node.cpus.end())
                    usable.push_back(cpu.id);
            node.cpus = usable;
        }
        if (!node.cpus.empty() || topology.cpus.empty()) shape.rows.push_back(node);
    }
    // Nodes listed without any of the process's CPUs (Wine lists its one
    // node so) leave the rows to the topology's nodes.
    if (shape.rows.empty()) {
        shape.rows = nodesOfTopology(topology);
        for (const MemoryNode& row : shape.rows)
            if (std::find(shape.columns.begin(), shape.columns.end(), row.id) ==
                shape.columns.end())
                shape.columns.push_back(row.id);
    }
    return shape;
}
