// The checked machines' pattern: what each element holds, across the chunks
// it is set in and up to a last half element, and the search for the first
// byte that differs from it.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "console/run/check_pattern.h"

namespace {

// Element k of seed s as the header defines it, worked out on its own.
std::uint64_t expectedElement(std::uint32_t seed, std::uint64_t k) {
    const std::uint64_t spread = (seed & 0x1FFFFFFFu) | (std::uint64_t{seed & 0xFFFFFu} << 29);
    const std::uint64_t h =
        ((k + 1) * 0x9E3779B97F4A7C15u ^ spread) & ((std::uint64_t{1} << 49) - 1);
    return (std::uint64_t{0x430} << 52) | (h << 3);
}

// Two chunks and a bit, ending in half an element.
constexpr std::size_t BYTES = 2 * CHECK_CHUNK_BYTES + 8 * 5 + 4;

TEST(CheckPattern, EveryElementIsTheDefinitionsAcrossChunksToTheLastWord) {
    std::vector<unsigned char> block(BYTES + 8, 0xEE);
    const std::atomic<bool> stop{false};
    const std::uint32_t seed = 0x7EA40003u;
    ASSERT_TRUE(setPattern(block.data(), BYTES, seed, stop));
    for (std::size_t at = 0; at + 8 <= BYTES; at += 8) {
        std::uint64_t element;
        std::memcpy(&element, block.data() + at, 8);
        ASSERT_EQ(element, expectedElement(seed, at / 8)) << "at byte " << at;
        double value;
        std::memcpy(&value, &element, 8);
        ASSERT_GE(value, std::ldexp(1.0, 49));
        ASSERT_LT(value, std::ldexp(1.0, 50));
    }
    const std::uint64_t last = expectedElement(seed, BYTES / 8);
    EXPECT_EQ(std::memcmp(block.data() + BYTES - 4, &last, 4), 0);
    EXPECT_EQ(block[BYTES], 0xEE);  // nothing written past the block
}

TEST(CheckPattern, SeedsThatDifferInTheirLowBitsDifferInEveryWord) {
    std::vector<unsigned char> a(CHECK_CHUNK_BYTES + 64), b(a.size());
    const std::atomic<bool> stop{false};
    ASSERT_TRUE(setPattern(a.data(), a.size(), 0x7EA40001u, stop));
    ASSERT_TRUE(setPattern(b.data(), b.size(), 0x7EA40002u, stop));
    for (std::size_t at = 0; at < a.size(); at += 4)
        ASSERT_NE(std::memcmp(a.data() + at, b.data() + at, 4), 0) << "at byte " << at;
}

TEST(CheckPattern, TheFirstByteUnlikeTheSourcesPatternIsFound) {
    std::vector<unsigned char> block(BYTES);
    const std::atomic<bool> stop{false};
    ASSERT_TRUE(setPattern(block.data(), BYTES, 42, stop));
    EXPECT_EQ(firstWrongByte(block.data(), BYTES, 0, 42u), std::nullopt);
    for (std::size_t spoiled : {std::size_t{0}, CHECK_CHUNK_BYTES + 3, BYTES - 1}) {
        std::vector<unsigned char> copy = block;
        copy[spoiled] ^= 0x10;
        EXPECT_EQ(firstWrongByte(copy.data(), BYTES, 0, 42u), spoiled);
    }
}

}  // namespace
