#include <gtest/gtest.h>

#include <vector>

#include "tests/common/case_name.h"
#include "engine/address_fit.h"
#include "engine/buffer_size.h"

namespace {

constexpr std::uint64_t GRANULE = 64 * KIB;

struct FitCase {
    const char* why;
    int threads;
    std::uint64_t bytes;
    std::vector<std::uint64_t> regions;
    bool fits;
    std::uint64_t largestBytes;
    int mostThreads;
};

void PrintTo(const FitCase& c, std::ostream* out) { *out << c.why; }

class AddressFits : public testing::TestWithParam<FitCase> {};

TEST_P(AddressFits, SaysWhetherAndWhatFits) {
    const FitCase& c = GetParam();
    const AddressFit fit = fitBuffers(c.threads, 2, c.bytes, c.regions, GRANULE);
    EXPECT_EQ(fit.fits, c.fits) << c.why;
    EXPECT_EQ(fit.largestBytes, c.largestBytes) << c.why;
    EXPECT_EQ(fit.mostThreads, c.mostThreads) << c.why;
    // What it offers does fit.
    if (fit.largestBytes) {
        EXPECT_TRUE(fitBuffers(c.threads, 2, fit.largestBytes, c.regions, GRANULE).fits) << c.why;
        EXPECT_FALSE(fitBuffers(c.threads, 2, fit.largestBytes + GRANULE, c.regions, GRANULE).fits)
            << c.why;
    }
}

// A 32-bit process: about 1.9 GB free, in a few stretches.
const std::vector<std::uint64_t> TYPICAL = {1200 * MIB, 500 * MIB, 150 * MIB, 40 * MIB};

INSTANTIATE_TEST_SUITE_P(
    Cases, AddressFits,
    testing::Values(
        FitCase{"one thread, 100 MB", 1, 100 * MIB, TYPICAL, true, 600 * MIB, 9},
        FitCase{"two 1000 MB blocks need two stretches", 1, 1000 * MIB, TYPICAL, false, 600 * MIB,
                0},
        FitCase{"sixteen threads of 100 MB", 16, 100 * MIB, TYPICAL, false, 58195968, 9},
        FitCase{"sixteen threads of 32 MB", 16, 32 * MIB, TYPICAL, true, 58195968, 28},
        FitCase{"blocks take whole granules", 1, 4 * KIB, {128 * KIB}, true, 64 * KIB, 1},
        FitCase{"one granule holds one block", 1, 4 * KIB, {64 * KIB}, false, 0, 0},
        FitCase{"no room at all", 1, 4 * KIB, {}, false, 0, 0},
        FitCase{"a 64-bit space",
                64,
                1 * GIB,
                {std::uint64_t{1} << 47},
                true,
                (std::uint64_t{1} << 47) / 128,
                65536}),
    NameFromWhy());

TEST(AddressFit, ThisProcessHasRoomForASmallTeamAndSaysWhatFitsOfALargeOne) {
    EXPECT_TRUE(fitInThisProcess(1, 2, 4 * KIB).fits);
    EXPECT_TRUE(fitInThisProcess(4, 2, 16 * MIB).fits);
    const AddressFit large = fitInThisProcess(16, 2, GIB);
    if (sizeof(void*) == 4) {
        // 32 GB of buffers in at most 4 GB of addresses.
        EXPECT_FALSE(large.fits);
        EXPECT_GT(large.largestBytes, 0u);
        EXPECT_LT(large.largestBytes, 256 * MIB);
        EXPECT_TRUE(fitInThisProcess(16, 2, large.largestBytes).fits);
        EXPECT_LT(large.mostThreads, 2);
    } else {
        EXPECT_TRUE(large.fits);
    }
}

}  // namespace
