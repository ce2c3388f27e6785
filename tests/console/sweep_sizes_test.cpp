/*
 * Pins down which buffer sizes sweepSizes gives for a range: rising whole pages within its ends,
 * and an empty list for a range that is reversed or starts at zero.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "console/sweep/sweep_sizes.h"

namespace {

constexpr std::uint64_t KiB = 1024, MiB = 1024 * KiB, GiB = 1024 * MiB;

// The points between are 304.44, 362.04 and 430.54 pages of 4096 bytes, each taken to the nearest
// page: 304, 362 and 431.
TEST(SweepSizes, FourPointsEachDoublingInWholePages) {
    EXPECT_EQ(sweepSizes(1 * MiB, 2 * MiB),
              (std::vector<std::uint64_t>{1 * MiB, 1245184, 1482752, 1765376, 2 * MiB}));
}

TEST(SweepSizes, TheDefaultRangeRunsFromOnePageToOneGibibyte) {
    const std::vector<std::uint64_t> sizes = sweepSizes(4 * KiB, 1 * GiB);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.front(), 4 * KiB);
    EXPECT_EQ(sizes.back(), 1 * GiB);
    for (std::size_t i = 1; i < sizes.size(); ++i) {
        EXPECT_GT(sizes[i], sizes[i - 1]);
        EXPECT_EQ(sizes[i] % SWEEP_PAGE_BYTES, 0u);
    }
    // 18 doublings; the first ones lose points that round to the same page.
    EXPECT_GE(sizes.size(), 18u * 4 - 8);
    EXPECT_LE(sizes.size(), 18u * 4 + 1);
}

TEST(SweepSizes, EdgesOfTheRange) {
    EXPECT_EQ(sweepSizes(64 * KiB, 64 * KiB), (std::vector<std::uint64_t>{64 * KiB}));
    // Ends inside a page move inwards: 100 goes up to 4096 and 5000 down to 4096, which leaves one
    // size.
    EXPECT_EQ(sweepSizes(100, 5000), (std::vector<std::uint64_t>{4 * KiB}));
    EXPECT_EQ(sweepSizes(3 * MiB, 3 * MiB + 100).back(), 3 * MiB);
    EXPECT_TRUE(sweepSizes(2 * MiB, 1 * MiB).empty());
    EXPECT_TRUE(sweepSizes(0, 1 * MiB).empty());
}

}  // namespace
