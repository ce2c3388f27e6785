// The system's memory nodes, for real: natively through hwloc, under Wine
// through the NUMA calls of Win32. Whether a binding is honoured depends on
// the machine (a container may forbid it), so what is checked is that
// every block is usable and says what it got.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "engine/platform/memory_nodes.h"
#include "engine/platform/topology.h"

namespace {

constexpr std::size_t BLOCK = 64 << 10;

// Each CPU at most once, on the node the topology gives it. hwloc lists
// every CPU of the process; Wine's node masks are empty, and the matrix
// then takes the topology's nodes.
TEST(MemoryNodes, ListTheProcesssCpusOnceEachOnTheirNode) {
    Topology topology;
    ASSERT_TRUE(readTopology(topology));
    const std::vector<MemoryNode> nodes = systemMemoryNodes().nodes();
    ASSERT_FALSE(nodes.empty());
    std::multiset<int> listed;
    for (const MemoryNode& node : nodes) listed.insert(node.cpus.begin(), node.cpus.end());
    std::multiset<int> cpus;
    for (const LogicalCpu& cpu : topology.cpus) cpus.insert(cpu.id);
#ifndef _WIN32
    EXPECT_EQ(listed, cpus);
#endif
    EXPECT_EQ(std::set<int>(listed.begin(), listed.end()).size(), listed.size());
    for (const MemoryNode& node : nodes)
        for (int cpu : node.cpus) {
            const auto known = std::find_if(topology.cpus.begin(), topology.cpus.end(),
                                            [&](const LogicalCpu& c) { return c.id == cpu; });
            ASSERT_NE(known, topology.cpus.end()) << "CPU " << cpu << " is not the process's";
            EXPECT_EQ(known->node, node.id) << "CPU " << cpu;
        }
}

// Each node's block, and one of a node the machine lacks, which is given
// unbound and says why.
TEST(MemoryNodes, EveryBlockIsUsableAndSaysWhatItWasAskedAndGot) {
    MemoryNodes& memory = systemMemoryNodes();
    std::vector<int> asked;
    for (const MemoryNode& node : memory.nodes()) asked.push_back(node.id);
    const int missing = *std::max_element(asked.begin(), asked.end()) + 64;
    asked.push_back(missing);
    for (int node : asked) {
        NodeBinding binding;
        auto* block = static_cast<unsigned char*>(memory.obtainOn(node, BLOCK, binding));
        ASSERT_NE(block, nullptr) << node;
        std::memset(block, 0x5A, BLOCK);
        EXPECT_EQ(block[BLOCK - 1], 0x5A);
        EXPECT_EQ(binding.node, node);
        EXPECT_FALSE(binding.policy.empty());
        EXPECT_EQ(binding.why.empty(), binding.bound) << node << ": " << binding.why;
        if (node == missing) {
            EXPECT_FALSE(binding.bound);
        }
        memory.release(block, BLOCK);
    }
}

}  // namespace
