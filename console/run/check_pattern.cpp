#include "console/run/check_pattern.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t WORD = 4;
constexpr std::size_t ELEMENT = 8;

constexpr std::uint64_t PATTERN_STEP = 0x9E3779B97F4A7C15u;
constexpr std::uint64_t LOW_49 = (std::uint64_t{1} << 49) - 1;
constexpr std::uint64_t EXPONENT_49 = std::uint64_t{0x430} << 52;

// The seed in both words: its low 29 bits in the low word, its low 20 in
// the high word's mantissa bits.
inline std::uint64_t spreadOf(std::uint32_t seed) {
    return (seed & 0x1FFFFFFFu) | (std::uint64_t{seed & 0xFFFFFu} << 29);
}

// Element k of the pattern of seed s: the bits of the double 2^49 + h, h
// below 2^49 (an exponent of 49, h in the 49 mantissa bits beneath it),
// from the step's multiple (k + 1) * PATTERN_STEP.
inline std::uint64_t patternElement(std::uint64_t multiple, std::uint64_t spread) {
    return EXPONENT_49 | (((multiple ^ spread) & LOW_49) << 3);
}

// Writes `bytes` (whole words) of the pattern from byte `first`, a whole
// number of elements into it. Each element's multiple is the last one's
// plus the step, so the loop adds where it would multiply and the compiler
// can write several elements at once: setting a team's blocks before the
// first cycle then runs at the memory's pace.
void writePattern(unsigned char* at, std::uint32_t seed, std::uint64_t first, std::size_t bytes) {
    const std::uint64_t spread = spreadOf(seed);
    std::uint64_t multiple = (first / ELEMENT + 1) * PATTERN_STEP;
    const std::size_t whole = bytes / ELEMENT;
    for (std::size_t e = 0; e < whole; ++e, multiple += PATTERN_STEP) {
        const std::uint64_t element = patternElement(multiple, spread);
        std::memcpy(at + e * ELEMENT, &element, ELEMENT);
    }
    if (bytes > whole * ELEMENT) {
        const std::uint64_t element = patternElement(multiple, spread);
        std::memcpy(at + whole * ELEMENT, &element, bytes - whole * ELEMENT);
    }
}

template <typename GoOn>
bool setPatternWhile(unsigned char* block, std::size_t bytes, std::uint32_t seed, GoOn goOn) {
    const std::size_t whole = bytes / WORD * WORD;
    std::size_t done = 0;
    while (done < whole && goOn()) {
        const std::size_t now = std::min(whole - done, CHECK_CHUNK_BYTES);
        writePattern(block + done, seed, done, now);
        done += now;
    }
    return done == whole;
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
    const std::size_t whole = bytes / WORD * WORD;
    std::vector<unsigned char> expected(std::min(CHECK_CHUNK_BYTES, whole), fill);
    for (std::size_t done = 0; done < whole;) {
        const std::size_t now = std::min(whole - done, CHECK_CHUNK_BYTES);
        if (sourceSeed) writePattern(expected.data(), *sourceSeed, done, now);
        const unsigned char* at = dest + done;
        if (std::memcmp(at, expected.data(), now) != 0) {
            std::size_t i = 0;
            while (at[i] == expected[i]) ++i;
            return static_cast<std::uint64_t>(done) + i;
        }
        done += now;
    }
    return std::nullopt;
}
