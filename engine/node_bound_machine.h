// A team's machine whose blocks lie on one memory node: everything else is
// the inner machine's. Each block is asked of the memory nodes for that
// node, then written once a page by the thread that obtained it, as every
// team machine's blocks are; what the system said of each binding is kept
// for the caller.
#pragma once

#include <mutex>
#include <vector>

#include "engine/platform/memory_nodes.h"
#include "engine/team_machine.h"

class NodeBoundMachine : public TeamMachine {
public:
    NodeBoundMachine(TeamMachine& inner, MemoryNodes& nodes, int node);

    std::uint64_t nowNs() override { return machine.nowNs(); }
    bool bind(int cpu) override { return machine.bind(cpu); }
    void* obtain(std::size_t bytes) override;
    void release(void* block, std::size_t bytes) override;
    void runPass(const TestRow& test, const PassKernel& kernel, void* const* buffers,
                 std::size_t bytes) override {
        machine.runPass(test, kernel, buffers, bytes);
    }

    // The bindings of the blocks obtained since the last call.
    std::vector<NodeBinding> takeBindings();

private:
    TeamMachine& machine;
    MemoryNodes& memory;
    const int node;
    std::mutex guard;
    std::vector<NodeBinding> bindings;
};

// One binding for several blocks asked for the same node: bound when every
// one of them is, else the first one's reason.
NodeBinding bindingOfAll(int node, const std::vector<NodeBinding>& bindings);
