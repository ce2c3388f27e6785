// Which nodes the matrix has as rows (the CPUs of a node) and as columns
// (memory on a node), from what the system lists and the CPUs this process
// may run on.
#pragma once

#include <vector>

#include "console/report/matrix_report.h"
#include "engine/platform/memory_nodes.h"
#include "engine/platform/topology.h"

// The rows and columns: every node the system lists, each row's CPUs those
// of `topology` on it (all the node lists when the topology names none);
// a node without such CPUs is a column only. When the system lists no
// nodes, or none with such CPUs (Wine's node masks are empty), the rows are
// the topology's nodes; when nothing is known, one node of any CPU.
NodeMatrix matrixShape(const std::vector<MemoryNode>& nodes, const Topology& topology);
