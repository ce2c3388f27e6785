/*
 * Wraps a team's machine and checks each thread's last pass when that thread gives back the pass's
 * first buffer. The pass is noted in thread-local storage without a lock, while seeds, the count
 * and the first mismatch are shared under guard.
 */
#include "console/run/checked_team_machine.h"

#include "console/run/check_pattern.h"

namespace {

// Each thread's last pass, kept by the thread itself so that a pass costs a
// few stores and no lock.
struct LastPass {
    // The record belongs to the thread, not to one machine, so release compares this before using
    // it.
    const CheckedTeamMachine* machine = nullptr;
    const TestRow* test = nullptr;
    const unsigned char* buffers[MAX_TEST_BUFFERS] = {};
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
        // Held only to take a seed, so threads can set their patterns in parallel.
        std::lock_guard<std::mutex> lock(guard);
        seed = nextSeed++;
    }
    // On the obtaining thread, so the pages stay where it touched them.
    setPattern(static_cast<unsigned char*>(block), bytes, seed, stopToken);
    return block;
}

void CheckedTeamMachine::runPass(const TestRow& test, const PassKernel& kernel,
                                 void* const* buffers, std::size_t bytes) {
    machine.runPass(test, kernel, buffers, bytes);
    lastPass.machine = this;
    lastPass.test = &test;
    for (int b = 0; b < MAX_TEST_BUFFERS; ++b)
        lastPass.buffers[b] = b < test.buffers ? static_cast<unsigned char*>(buffers[b]) : nullptr;
    lastPass.bytes = bytes;
}

void CheckedTeamMachine::release(void* block, std::size_t bytes) {
    // A copy, because the record is cleared before the check uses it.
    const LastPass pass = lastPass;
    const bool isDest = pass.machine == this && pass.buffers[0] == block && pass.test->expect;
    // Cleared so that a later block at the same address is not taken for this pass's destination.
    if (pass.machine == this && pass.buffers[0] == block) lastPass = LastPass{};
    if (isDest) {
        // Compared before locking, so a long scan holds up no other thread, and before the block
        // is released.
        const auto wrong = firstWrongByte(*pass.test, pass.buffers, pass.bytes);
        std::lock_guard<std::mutex> lock(guard);
        ++checked;
        if (wrong && !found) found = Mismatch{pass.test, *wrong};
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
