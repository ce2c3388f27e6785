/*
 * Sorts the CPUs by hardware thread, then by the core's rank in its package, then by package, and
 * deals them out in that order.
 */
#include "engine/team_placement.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

std::vector<int> placeTeam(const Topology& topology, int count) {
    // Each core's rank within its package, by first appearance.
    std::map<std::pair<int, int>, int> coreRank;
    std::map<int, int> coresSeen;
    for (const LogicalCpu& cpu : topology.cpus) {
        const auto key = std::make_pair(cpu.package, cpu.core);
        if (coreRank.count(key) == 0) coreRank[key] = coresSeen[cpu.package]++;
    }
    std::vector<LogicalCpu> order = topology.cpus;
    std::stable_sort(order.begin(), order.end(), [&](const LogicalCpu& a, const LogicalCpu& b) {
        // With cores 0 and 1 in package 0 and 2 and 3 in package 1, the order is 0, 2, 1, 3.
        return std::make_tuple(a.threadInCore, coreRank[{a.package, a.core}], a.package) <
               std::make_tuple(b.threadInCore, coreRank[{b.package, b.core}], b.package);
    });
    std::vector<int> placed;
    // An empty list must leave here, before its size becomes a divisor.
    if (order.empty()) return placed;
    for (int i = 0; i < count; ++i)
        placed.push_back(order[static_cast<std::size_t>(i) % order.size()].id);
    return placed;
}
