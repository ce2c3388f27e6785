// Where a team's threads run: one per physical core first, the packages
// taken in turn so that each memory system gets its share, then the cores'
// second hardware threads. "all" is one thread per CPU the process may use.
#pragma once

#include <vector>

#include "engine/platform/topology.h"

// The CPU ids for `count` threads; past the last CPU the order starts over.
std::vector<int> placeTeam(const Topology& topology, int count);

inline int allThreadsCount(const Topology& topology) {
    return static_cast<int>(topology.cpus.size());
}
