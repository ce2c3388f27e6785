/*
 * Checks the arithmetic that decides whether a team's buffers fit, counting two blocks per thread
 * in most cases. Fixed lists of free stretches go through fitBuffers, a counting callback through
 * fitCounted, and an address result is then cut to available memory by withinMemory. The last
 * tests run fitInThisProcess on the real process, where pointer size decides which expectations
 * apply. Offers are checked from both sides where possible: the offered size must work and the
 * next larger one must not.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/platform/pages.h"

#include "tests/common/case_name.h"
#include "engine/address_fit.h"
#include "engine/buffer_size.h"

namespace {

// Passed in explicitly, so the expected figures in the table don't depend on the machine running
// the test.
constexpr std::uint64_t GRANULE = 64 * KIB;

struct FitCase {
    const char* why;
    int threads;
    std::uint64_t bytes;
    // Sizes of the free stretches, without addresses. A block must lie within one stretch, so
    // their sum alone decides nothing.
    std::vector<std::uint64_t> regions;
    bool fits;
    // The largest block size at which all `threads` still get two blocks each, or 0 when no size
    // works.
    std::uint64_t largestBytes;
    // Counted at the size asked for, not at largestBytes, and never above `threads`: TYPICAL holds
    // 18 blocks of 100 MB, enough for nine threads, yet a request for one thread expects 1.
    int mostThreads;
};

// GoogleTest finds this by argument type and prints the reason for a failing case instead of its
// raw bytes.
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
        // One granule more must already fail, which makes the offer the exact maximum and not
        // merely a size that works.
        EXPECT_FALSE(fitBuffers(c.threads, 2, fit.largestBytes + GRANULE, c.regions, GRANULE).fits)
            << c.why;
    }
}

// A 32-bit process: about 1.9 GB free, in a few stretches.
const std::vector<std::uint64_t> TYPICAL = {1200 * MIB, 500 * MIB, 150 * MIB, 40 * MIB};

// The figure 58195968 is 888 granules, or 55.5 MB. The stretches then hold 21 + 9 + 2 + 0 = 32
// blocks, just enough for sixteen threads. One granule more drops the 500 MB stretch to 8 blocks
// and the total to 31.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddressFits,
    testing::Values(
        FitCase{"one thread, 100 MB", 1, 100 * MIB, TYPICAL, true, 600 * MIB, 1},
        FitCase{"two 1000 MB blocks need two stretches", 1, 1000 * MIB, TYPICAL, false, 600 * MIB,
                0},
        FitCase{"sixteen threads of 100 MB", 16, 100 * MIB, TYPICAL, false, 58195968, 9},
        FitCase{"sixteen threads of 32 MB", 16, 32 * MIB, TYPICAL, true, 58195968, 16},
        FitCase{"blocks take whole granules", 1, 4 * KIB, {128 * KIB}, true, 64 * KIB, 1},
        FitCase{"one granule holds one block", 1, 4 * KIB, {64 * KIB}, false, 0, 0},
        FitCase{"no room at all", 1, 4 * KIB, {}, false, 0, 0},
        FitCase{"a 64-bit space",
                64,
                1 * GIB,
                {std::uint64_t{1} << 47},
                true,
                (std::uint64_t{1} << 47) / 128,
                64},
        FitCase{"a 64-bit space too small for the team",
                64,
                std::uint64_t{2} << 40,
                {std::uint64_t{1} << 47},
                false,
                std::uint64_t{1} << 40,
                32}),
    NameFromWhy());

// Room counted by trying it, as the system gives it: a layout whose free
// stretches a walk would not all see.
TEST(AddressFit, CountedRoomIsWhatTheCountSays) {
    // Two 1000 MB blocks: one low, one high in room a walk shows as reserved.
    const BlockCount wine = [](std::uint64_t bytes, std::uint64_t most) {
        // Each stretch is divided separately, since a block cannot span both. At 1000 MB that
        // gives 1 + 1 = 2 blocks, although the remainders add up to 886 MB.
        std::uint64_t held = 1008 * MIB / bytes + 1878 * MIB / bytes;
        return held < most ? held : most;
    };
    const AddressFit pair = fitCounted(1, 2, 1000 * MIB, wine, 4 * GIB);
    EXPECT_TRUE(pair.fits);
    EXPECT_EQ(pair.mostThreads, 1);
    // Two threads need four blocks and the layout holds two, so one thread is the most.
    const AddressFit team = fitCounted(2, 2, 1000 * MIB, wine, 4 * GIB);
    EXPECT_FALSE(team.fits);
    EXPECT_EQ(team.mostThreads, 1);
    // Four blocks: three above, one below.
    EXPECT_EQ(team.largestBytes, 1878 * MIB / 3 / PAGE_BYTES * PAGE_BYTES);
    // At 626 MB the count is 1 + 3 = 4. A page more leaves two blocks in the upper stretch, three
    // in all.
    EXPECT_TRUE(fitCounted(2, 2, team.largestBytes, wine, 4 * GIB).fits);
    EXPECT_FALSE(fitCounted(2, 2, team.largestBytes + PAGE_BYTES, wine, 4 * GIB).fits);
    // Nothing at all.
    const BlockCount none = [](std::uint64_t, std::uint64_t) { return std::uint64_t{0}; };
    const AddressFit nothing = fitCounted(1, 1, 4 * KIB, none, 4 * GIB);
    EXPECT_FALSE(nothing.fits);
    EXPECT_EQ(nothing.largestBytes, 0u);
    EXPECT_EQ(nothing.mostThreads, 0);
}

struct MemoryCase {
    const char* why;
    int threads;
    std::uint64_t bytes;
    // Zero stands for an unknown amount and leaves the address figures uncut.
    std::uint64_t available;
    AddressFit address;
    std::uint64_t largestBytes;
    int mostThreads;
};

void PrintTo(const MemoryCase& c, std::ostream* out) { *out << c.why; }

class WithinMemory : public testing::TestWithParam<MemoryCase> {};

// A hint never offers more than there is memory for, nor more than the address space holds.
TEST_P(WithinMemory, CutsWhatFitsToTheMemoryAvailable) {
    const MemoryCase& c = GetParam();
    const AddressFit fit = withinMemory(c.address, c.threads, 2, c.bytes, c.available);
    // The verdict passes through unchanged, as it speaks of addresses alone. With 16 GiB
    // available, 64 threads of 1 GiB blocks still "fit", while mostThreads drops to 16 / 2 = 8.
    EXPECT_EQ(fit.fits, c.address.fits) << c.why;
    EXPECT_EQ(fit.largestBytes, c.largestBytes) << c.why;
    EXPECT_EQ(fit.mostThreads, c.mostThreads) << c.why;
}

// The first case shares 16 GiB among 128 blocks, giving 128 MB each. In the last, half of three
// pages and 100 bytes is rounded down to one page.
INSTANTIATE_TEST_SUITE_P(
    Cases, WithinMemory,
    testing::Values(MemoryCase{"64-bit space, 16 GiB available", 64, std::uint64_t{2} << 40,
                               16 * GIB, AddressFit{false, std::uint64_t{1} << 40, 32}, 128 * MIB,
                               0},
                    MemoryCase{"64-bit space, 16 GiB for 1 GiB blocks", 64, GIB, 16 * GIB,
                               AddressFit{true, std::uint64_t{1} << 40, 64}, 128 * MIB, 8},
                    MemoryCase{"memory unknown", 64, std::uint64_t{2} << 40, 0,
                               AddressFit{false, std::uint64_t{1} << 40, 32},
                               std::uint64_t{1} << 40, 32},
                    MemoryCase{"address space the tighter limit", 1, 1000 * MIB, 16 * GIB,
                               AddressFit{false, 515392 * KIB, 0}, 515392 * KIB, 0},
                    MemoryCase{"whole pages only", 1, 4 * KIB, 3 * PAGE_BYTES + 100,
                               AddressFit{true, GIB, 1}, PAGE_BYTES, 1}),
    NameFromWhy());

// What this process is told fits is what the system then gives, and no more.
TEST(AddressFit, ThisProcessGetsWhatItIsToldFits) {
    if (sizeof(void*) != 4) GTEST_SKIP() << "a 64-bit address space is not the limit";
    // Two blocks of nearly 4 GB can never share a 32-bit space, so the answer must be a refusal
    // with a smaller offer.
    const AddressFit fit = fitInThisProcess(1, 2, 4 * GIB - PAGE_BYTES);
    ASSERT_FALSE(fit.fits);
    ASSERT_GE(fit.largestBytes, PAGE_BYTES);
    const auto largest = static_cast<std::size_t>(fit.largestBytes);
    void* first = obtainPages(largest);
    // Both blocks are held at once, because the offer is for a pair. They must be released before
    // the larger pair is tried, or they would take up its room.
    void* second = obtainPages(largest);
    EXPECT_TRUE(first && second) << fit.largestBytes;
    releasePages(first, largest);
    releasePages(second, largest);
    // The larger pair is tried only if memory would cover it. Otherwise a refusal could come from
    // lack of memory and prove nothing about addresses.
    if (availableMemoryBytes() / 2 >= fit.largestBytes + PAGE_BYTES) {
        const std::size_t more = largest + PAGE_BYTES;
        first = obtainPages(more);
        second = obtainPages(more);
        EXPECT_FALSE(first && second) << fit.largestBytes;
        releasePages(first, more);
        releasePages(second, more);
    }
}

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
        // Two threads would need four 1 GiB blocks, the whole 4 GB, which the program itself
        // already partly occupies.
        EXPECT_LT(large.mostThreads, 2);
    } else {
        EXPECT_TRUE(large.fits);
        // Beyond the address space: what is offered instead is memory there is.
        // Other programs change what is available between two readings: the
        // larger of the readings either side bounds what was offered.
        const std::uint64_t huge = std::uint64_t{4} << 40;
        const std::uint64_t before = availableMemoryBytes();
        const AddressFit beyond = fitInThisProcess(64, 2, huge);
        EXPECT_FALSE(beyond.fits);
        // A reading of zero gives no bound to compare with, so both checks are then skipped.
        if (const std::uint64_t available = std::max(before, availableMemoryBytes())) {
            // 128 is 64 threads times two blocks: the offer is for the whole team together.
            EXPECT_LE(beyond.largestBytes * 128, available);
            EXPECT_LE(static_cast<std::uint64_t>(beyond.mostThreads) * 2 * huge, available);
        }
    }
}

}  // namespace
