/*
 * Wraps another machine and checks what its last pass wrote. obtain patterns and records each
 * block, runPass only notes its arguments, and release does the comparing once the pass's
 * destination comes back, so the cost stays out of the pass.
 */
#include "console/run/checked_environment.h"

#include "console/run/check_pattern.h"

CheckedEnvironment::CheckedEnvironment(WorkerEnvironment& inner, const std::atomic<int>& flag)
    : machine(inner), runFlag(flag) {}

void* CheckedEnvironment::obtain(std::uint32_t bytes) {
    void* block = machine.obtain(bytes);
    if (!block) return nullptr;
    Block facts;
    facts.bytes = bytes;
    facts.seed = nextSeed++;
    // If the flag cuts this short, patterned stays false and a copy from the block is not checked.
    facts.patterned = setPattern(static_cast<unsigned char*>(block), bytes, facts.seed, runFlag);
    blocks[block] = facts;
    return block;
}

void CheckedEnvironment::runPass(Kernel kernel, void* dest, const void* src, std::uint32_t bytes) {
    machine.runPass(kernel, dest, src, bytes);
    // Between timed passes: a few stores, nothing more.
    lastPass = Pass{kernel, dest, src, bytes, std::nullopt};
}

void CheckedEnvironment::release(void* block) {
    // A source given back before its destination loses its entry below, so its seed is saved now.
    if (lastPass && lastPass->src == block) lastPass->sourceSeed = patternSeed(block);
    if (lastPass && lastPass->dest == block) {
        if (!lastPass->sourceSeed) lastPass->sourceSeed = patternSeed(lastPass->src);
        // Must come before machine.release, after which the memory may no longer be read.
        check(*lastPass);
        lastPass.reset();
    }
    blocks.erase(block);
    machine.release(block);
}

std::optional<std::uint32_t> CheckedEnvironment::patternSeed(const void* block) const {
    const auto entry = blocks.find(const_cast<void*>(block));
    if (entry == blocks.end() || !entry->second.patterned) return std::nullopt;
    return entry->second.seed;
}

void CheckedEnvironment::check(const Pass& pass) {
    const bool copy = pass.kernel == Kernel::Copy;
    // A copy's source of unknown content says nothing about its destination.
    if (copy && !pass.sourceSeed) return;
    ++checked;

    // A copy ignores this value, as its source pattern replaces it.
    const std::uint8_t fill = pass.kernel == Kernel::Fill ? FILL_BYTE : 0;
    const auto wrong = firstWrongByte(static_cast<const unsigned char*>(pass.dest), pass.bytes,
                                      fill, copy ? pass.sourceSeed : std::nullopt);
    // Later mismatches are dropped until takeMismatch empties the slot.
    if (wrong && !found) found = Mismatch{pass.kernel, *wrong};
}

std::optional<CheckedEnvironment::Mismatch> CheckedEnvironment::takeMismatch() {
    std::optional<Mismatch> result = found;
    found.reset();
    return result;
}
