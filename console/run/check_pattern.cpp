/*
 * Fills blocks with a seeded pattern and later finds the first byte that departs from a fill byte
 * or from such a pattern. Each word depends only on the seed and its index, so the search rebuilds
 * the expected bytes chunk by chunk instead of keeping a copy of the block.
 */
#include "console/run/check_pattern.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t WORD = 4;

// Word k of the pattern of seed s.
inline std::uint32_t patternWord(std::uint32_t seed, std::uint64_t k) {
    // The product is cut to 32 bits. Seed 0x5EED0001 gives word 0 as 0x9E3779B1 ^ 0x5EED0001 =
    // 0xC0DA79B0. The multiplier is odd, so words repeat only after 2^32 of them.
    return static_cast<std::uint32_t>((k + 1) * 0x9E3779B1u) ^ seed;
}

void writePattern(unsigned char* at, std::uint32_t seed, std::uint64_t firstWord,
                  std::size_t words) {
    for (std::size_t k = 0; k < words; ++k) {
        const std::uint32_t word = patternWord(seed, firstWord + k);
        std::memcpy(at + k * WORD, &word, WORD);
    }
}

template <typename GoOn>
bool setPatternWhile(unsigned char* block, std::size_t bytes, std::uint32_t seed, GoOn goOn) {
    // Whole words only: of 10 bytes, 8 are set.
    const std::size_t words = bytes / WORD;
    std::size_t done = 0;
    while (done < words && goOn()) {
        const std::size_t now = std::min(words - done, CHECK_CHUNK_BYTES / WORD);
        writePattern(block + done * WORD, seed, done, now);
        done += now;
    }
    // True if the last chunk was written, even when the flag changed during it.
    return done == words;
}

}  // namespace

bool setPattern(unsigned char* block, std::size_t bytes, std::uint32_t seed,
                const std::atomic<int>& run) {
    return setPatternWhile(block, bytes, seed, [&] { return run.load() != 0; });
}

bool setPattern(unsigned char* block, std::size_t bytes, std::uint32_t seed,
                const std::atomic<bool>& stop) {
    return setPatternWhile(block, bytes, seed, [&] { return !stop.load(); });
}

std::optional<std::uint64_t> firstWrongByte(const unsigned char* dest, std::size_t bytes,
                                            std::uint8_t fill,
                                            std::optional<std::uint32_t> sourceSeed) {
    const std::size_t words = bytes / WORD;
    std::vector<unsigned char> expected(std::min(CHECK_CHUNK_BYTES, words * WORD), fill);
    for (std::size_t done = 0; done < words;) {
        const std::size_t now = std::min(words - done, CHECK_CHUNK_BYTES / WORD);
        if (sourceSeed) writePattern(expected.data(), *sourceSeed, done, now);
        const unsigned char* at = dest + done * WORD;
        if (std::memcmp(at, expected.data(), now * WORD) != 0) {
            // memcmp found a difference, so this scan ends inside the chunk.
            std::size_t i = 0;
            while (at[i] == expected[i]) ++i;
            // With 1,048,576 words done and i = 5 the offset is 4,194,309.
            return static_cast<std::uint64_t>(done) * WORD + i;
        }
        done += now;
    }
    return std::nullopt;
}
