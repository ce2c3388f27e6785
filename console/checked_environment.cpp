#include "console/checked_environment.h"

#include <cstring>
#include <vector>

namespace {

// Checked and set a chunk at a time, so that a stop is seen within a few
// megabytes.
constexpr std::uint32_t CHUNK_BYTES = 4u << 20;
constexpr std::uint32_t WORD = 4;

// Word k of the pattern of seed s. Two seeds differ in every word, so a copy
// that moved nothing is caught at its first byte; no pattern is the fill
// byte or zero throughout.
inline std::uint32_t patternWord(std::uint32_t seed, std::uint32_t k) {
    return (k + 1) * 0x9E3779B1u ^ seed;
}

void writePattern(unsigned char* at, std::uint32_t seed, std::uint32_t firstWord,
                  std::uint32_t words) {
    for (std::uint32_t k = 0; k < words; ++k) {
        const std::uint32_t word = patternWord(seed, firstWord + k);
        std::memcpy(at + static_cast<std::size_t>(k) * WORD, &word, WORD);
    }
}

}  // namespace

CheckedEnvironment::CheckedEnvironment(WorkerEnvironment& inner, const std::atomic<int>& flag)
    : machine(inner), runFlag(flag) {}

void* CheckedEnvironment::obtain(std::uint32_t bytes) {
    void* block = machine.obtain(bytes);
    if (!block) return nullptr;
    Block facts;
    facts.bytes = bytes;
    facts.seed = nextSeed++;
    auto* at = static_cast<unsigned char*>(block);
    const std::uint32_t words = bytes / WORD;
    std::uint32_t done = 0;
    while (done < words && runFlag != 0) {
        const std::uint32_t now =
            words - done < CHUNK_BYTES / WORD ? words - done : CHUNK_BYTES / WORD;
        writePattern(at + static_cast<std::size_t>(done) * WORD, facts.seed, done, now);
        done += now;
    }
    facts.patterned = done == words;
    blocks[block] = facts;
    return block;
}

void CheckedEnvironment::runPass(Kernel kernel, void* dest, const void* src, std::uint32_t bytes) {
    machine.runPass(kernel, dest, src, bytes);
    // Between timed passes: a few stores, nothing more.
    lastPass = Pass{kernel, dest, src, bytes, std::nullopt};
}

void CheckedEnvironment::release(void* block) {
    if (lastPass && lastPass->src == block) lastPass->sourceSeed = patternSeed(block);
    if (lastPass && lastPass->dest == block) {
        if (!lastPass->sourceSeed) lastPass->sourceSeed = patternSeed(lastPass->src);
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

    const auto* dest = static_cast<const unsigned char*>(pass.dest);
    const std::uint32_t words = pass.bytes / WORD;
    const std::uint8_t fill = pass.kernel == Kernel::Fill ? FILL_BYTE : 0;
    std::vector<unsigned char> expected(CHUNK_BYTES, fill);
    for (std::uint32_t done = 0; done < words;) {
        const std::uint32_t now =
            words - done < CHUNK_BYTES / WORD ? words - done : CHUNK_BYTES / WORD;
        if (copy) writePattern(expected.data(), *pass.sourceSeed, done, now);
        const unsigned char* at = dest + static_cast<std::size_t>(done) * WORD;
        const std::size_t length = static_cast<std::size_t>(now) * WORD;
        if (std::memcmp(at, expected.data(), length) != 0) {
            std::size_t i = 0;
            while (at[i] == expected[i]) ++i;
            if (!found) found = Mismatch{pass.kernel, static_cast<std::uint64_t>(done) * WORD + i};
            return;
        }
        done += now;
    }
}

std::optional<CheckedEnvironment::Mismatch> CheckedEnvironment::takeMismatch() {
    std::optional<Mismatch> result = found;
    found.reset();
    return result;
}
