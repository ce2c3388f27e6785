#include "console/run/checked_team_machine.h"

#include "console/run/check_pattern.h"

namespace {

// Each thread's last pass, kept by the thread itself so that a pass costs a
// few stores and no lock.
struct LastPass {
    const CheckedTeamMachine* machine = nullptr;
    PassOp op = PassOp::Fill;
    void* dest = nullptr;
    const void* src = nullptr;
    std::size_t bytes = 0;
};

thread_local LastPass lastPass;

}  // namespace

CheckedTeamMachine::CheckedTeamMachine(TeamMachine& inner, const std::atomic<bool>& stop)
    : machine(inner), stopToken(stop) {}

void* CheckedTeamMachine::obtain(std::size_t bytes) {
    void* block = machine.obtain(bytes);
    if (!block) return nullptr;
    std::uint32_t seed = 0;
    {
        std::lock_guard<std::mutex> lock(guard);
        seed = nextSeed++;
    }
    // On the obtaining thread, so the pages stay where it touched them.
    const bool whole = setPattern(static_cast<unsigned char*>(block), bytes, seed, stopToken);
    std::lock_guard<std::mutex> lock(guard);
    blocks[block] = Block{seed, whole};
    return block;
}

void CheckedTeamMachine::runPass(const PassKernel& kernel, PassOp op, void* dest, const void* src,
                                 std::size_t bytes) {
    machine.runPass(kernel, op, dest, src, bytes);
    lastPass = LastPass{this, op, dest, src, bytes};
}

std::optional<std::uint32_t> CheckedTeamMachine::patternSeed(const void* block) {
    const auto entry = blocks.find(block);
    if (entry == blocks.end() || !entry->second.patterned) return std::nullopt;
    return entry->second.seed;
}

void CheckedTeamMachine::release(void* block, std::size_t bytes) {
    const LastPass pass = lastPass;
    const bool isDest = pass.machine == this && pass.dest == block && pass.op != PassOp::Read;
    if (isDest) lastPass = LastPass{};
    std::optional<std::uint32_t> sourceSeed;
    {
        std::lock_guard<std::mutex> lock(guard);
        if (isDest) sourceSeed = patternSeed(pass.src);
    }
    // A copy's source of unknown content says nothing about its destination.
    const bool copy = pass.op == PassOp::Copy;
    if (isDest && (!copy || sourceSeed)) {
        const std::uint8_t fill = pass.op == PassOp::Fill ? FILL_BYTE : 0;
        const auto wrong = firstWrongByte(static_cast<const unsigned char*>(block), pass.bytes,
                                          fill, copy ? sourceSeed : std::nullopt);
        std::lock_guard<std::mutex> lock(guard);
        ++checked;
        if (wrong && !found) found = Mismatch{pass.op, *wrong};
    }
    {
        std::lock_guard<std::mutex> lock(guard);
        blocks.erase(block);
    }
    machine.release(block, bytes);
}

std::optional<CheckedTeamMachine::Mismatch> CheckedTeamMachine::takeMismatch() {
    std::lock_guard<std::mutex> lock(guard);
    std::optional<Mismatch> result = found;
    found.reset();
    return result;
}

int CheckedTeamMachine::checks() {
    std::lock_guard<std::mutex> lock(guard);
    return checked;
}
