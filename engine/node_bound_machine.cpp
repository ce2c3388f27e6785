/*
 * Hands each block request to the memory nodes for one fixed node, writes to its pages on the
 * calling thread and files the reported binding, until takeBindings empties the list.
 */
#include "engine/node_bound_machine.h"

namespace {

constexpr std::size_t TOUCH_STRIDE = 4096;

}  // namespace

NodeBoundMachine::NodeBoundMachine(TeamMachine& inner, MemoryNodes& nodes, int onNode)
    : machine(inner), memory(nodes), node(onNode) {}

void* NodeBoundMachine::obtain(std::size_t bytes) {
    NodeBinding binding;
    auto* block = static_cast<volatile unsigned char*>(memory.obtainOn(node, bytes, binding));
    if (!block) return nullptr;
    // Writes through volatile so the stores are not optimised away; 10000 bytes are touched at 0,
    // 4096 and 8192. It runs before the lock is taken, so threads do not wait for each other's
    // page faults.
    for (std::size_t at = 0; at < bytes; at += TOUCH_STRIDE) block[at] = 0;
    std::lock_guard<std::mutex> lock(guard);
    bindings.push_back(binding);
    return const_cast<unsigned char*>(block);
}

void NodeBoundMachine::release(void* block, std::size_t bytes) { memory.release(block, bytes); }

std::vector<NodeBinding> NodeBoundMachine::takeBindings() {
    std::lock_guard<std::mutex> lock(guard);
    std::vector<NodeBinding> taken;
    taken.swap(bindings);
    return taken;
}

NodeBinding bindingOfAll(int node, const std::vector<NodeBinding>& bindings) {
    if (bindings.empty()) return NodeBinding{node, "none", false, "no block was obtained"};
    NodeBinding all = bindings.front();
    // The first unbound entry wins.
    for (const NodeBinding& binding : bindings)
        if (!binding.bound) {
            all = binding;
            break;
        }
    return all;
}
