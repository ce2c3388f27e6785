/*
 * Runs the Fill, Zero and Copy kernels through runPass at several lengths and compares every byte
 * they leave behind. Each buffer lies between two bands of guard bytes, so a test checks the
 * contents first and then that neither band has changed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/kernels.h"

namespace {

// Guard bytes around the buffer show a pass writes exactly its length.
constexpr std::size_t GUARD = 64;
constexpr unsigned char GUARD_BYTE = 0xA5;

struct Guarded {
    // For a length of 4 the store holds 132 bytes: guards at 0 to 63, the buffer at 64 to 67,
    // guards at 68 to 131.
    explicit Guarded(std::uint32_t length) : store(length + 2 * GUARD, GUARD_BYTE), bytes(length) {}
    unsigned char* data() { return store.data() + GUARD; }
    bool guardsIntact() const {
        for (std::size_t i = 0; i < GUARD; ++i)
            if (store[i] != GUARD_BYTE || store[GUARD + bytes + i] != GUARD_BYTE) return false;
        return true;
    }
    std::vector<unsigned char> store;
    std::uint32_t bytes;
};

class KernelSizes : public testing::TestWithParam<std::uint32_t> {};

TEST_P(KernelSizes, FillAndZeroSetEveryByteAndNoMore) {
    Guarded dest(GetParam());
    runPass(Kernel::Fill, dest.data(), nullptr, dest.bytes);
    for (std::uint32_t i = 0; i < dest.bytes; ++i) ASSERT_EQ(dest.data()[i], FILL_BYTE) << i;
    runPass(Kernel::Zero, dest.data(), nullptr, dest.bytes);
    for (std::uint32_t i = 0; i < dest.bytes; ++i) ASSERT_EQ(dest.data()[i], 0) << i;
    EXPECT_TRUE(dest.guardsIntact());
}

TEST_P(KernelSizes, CopyReproducesTheSourceAndLeavesItAlone) {
    Guarded src(GetParam()), dest(GetParam());
    // The factor 7 is odd, so the pattern takes 256 bytes to repeat and a copy shifted by a few
    // bytes would not match.
    for (std::uint32_t i = 0; i < src.bytes; ++i)
        src.data()[i] = static_cast<unsigned char>(i * 7 + 3);
    const std::vector<unsigned char> before(src.data(), src.data() + src.bytes);
    runPass(Kernel::Copy, dest.data(), src.data(), dest.bytes);
    EXPECT_EQ(std::vector<unsigned char>(dest.data(), dest.data() + dest.bytes), before);
    EXPECT_EQ(std::vector<unsigned char>(src.data(), src.data() + src.bytes), before);
    EXPECT_TRUE(dest.guardsIntact());
    EXPECT_TRUE(src.guardsIntact());
}

INSTANTIATE_TEST_SUITE_P(Lengths, KernelSizes, testing::Values(4u, 64u, 4096u, 1048576u),
                         [](const testing::TestParamInfo<std::uint32_t>& param) {
                             // GoogleTest allows only letters, digits and underscores here, as in
                             // "Of4096Bytes".
                             return "Of" + std::to_string(param.param) + "Bytes";
                         });

}  // namespace
