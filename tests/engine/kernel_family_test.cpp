#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/kernel_family.h"
#include "engine/test_table.h"
#include "tests/common/guarded_buffer.h"

namespace {

using Guarded = GuardedBuffer;

// The fold as the kernels define it: XOR of the 32-bit words from the first byte.
std::uint32_t referenceFold(const unsigned char* p, std::size_t n) {
    std::uint32_t fold = 0;
    for (std::size_t i = 0; i < n; ++i) fold ^= static_cast<std::uint32_t>(p[i]) << (8 * (i % 4));
    return fold;
}

// Bytes that differ from byte to byte and, read as doubles from the start,
// are whole numbers from 2^49 to 2^50, so that the passes on doubles are
// exact on every form; a size that is no multiple of 8 ends in part of one.
void fillWholeNumbers(unsigned char* p, std::size_t bytes, int seed) {
    for (std::size_t at = 0; at < bytes; at += 8) {
        const std::uint64_t n = (at * (5 + 2 * seed) + 1) * 0x9E3779B97F4A7C15u >> 15;
        const double value = std::ldexp(1.0, 49) + static_cast<double>(n);
        unsigned char element[8];
        std::memcpy(element, &value, sizeof element);
        std::memcpy(p + at, element, std::min<std::size_t>(8, bytes - at));
    }
}

struct Shape {
    std::size_t bytes;
    std::size_t destOffset;
    std::size_t srcOffset;
};

// 4 bytes is the smallest; 4096 + 68 and 1 MiB + 196 are not multiples of
// the widest step (four 64-byte vectors) and leave every kind of tail.
const Shape SHAPES[] = {{4, 0, 0},
                        {4, 20, 8},
                        {64, 4, 4},
                        {4096, 0, 0},
                        {4096 + 68, 4, 36},
                        {4096 + 68, 60, 0},
                        {(1u << 20) + 196, 0, 12}};

std::vector<std::string> offeredNames() {
    std::vector<std::string> names;
    for (const PassKernel* k : offeredKernels(machineFeatures())) names.push_back(k->name);
    return names;
}

// One pass of the test table's row `name` over one or two buffers.
std::uint32_t runTest(const char* name, const PassKernel& k, void* first, void* second,
                      std::size_t bytes) {
    void* buffers[MAX_TEST_BUFFERS] = {first, second, nullptr};
    return findTest(name)->pass(k, buffers, bytes);
}

class EveryKernel : public testing::TestWithParam<std::string> {
protected:
    const PassKernel& kernel() {
        const PassKernel* found = nullptr;
        EXPECT_EQ(findKernel(GetParam(), machineFeatures(), found), KernelLookup::Found);
        return *found;
    }
};

TEST_P(EveryKernel, FillAndZeroSetEveryByteAndNoMore) {
    const PassKernel& k = kernel();
    for (const Shape& s : SHAPES) {
        Guarded dest(s.bytes, s.destOffset);
        EXPECT_EQ(runTest("fill", k, dest.data(), nullptr, s.bytes), 0u);
        EXPECT_EQ(dest.contents(), std::vector<unsigned char>(s.bytes, FILL_BYTE)) << s.bytes;
        runTest("zero", k, dest.data(), nullptr, s.bytes);
        EXPECT_EQ(dest.contents(), std::vector<unsigned char>(s.bytes, 0)) << s.bytes;
        EXPECT_TRUE(dest.guardsIntact()) << s.bytes << " at +" << s.destOffset;
    }
}

TEST_P(EveryKernel, CopyReproducesTheSourceAndLeavesItAlone) {
    const PassKernel& k = kernel();
    for (const Shape& s : SHAPES) {
        Guarded src(s.bytes, s.srcOffset), dest(s.bytes, s.destOffset);
        for (std::size_t i = 0; i < s.bytes; ++i)
            src.data()[i] = static_cast<unsigned char>(i * 7 + i / 251 + 3);
        const std::vector<unsigned char> before = src.contents();
        runTest("copy", k, dest.data(), src.data(), s.bytes);
        EXPECT_EQ(dest.contents(), before) << s.bytes << " from +" << s.srcOffset;
        EXPECT_EQ(src.contents(), before);
        EXPECT_TRUE(dest.guardsIntact() && src.guardsIntact()) << s.bytes;
    }
}

TEST_P(EveryKernel, ReadFoldsEveryWordOfTheSource) {
    const PassKernel& k = kernel();
    for (const Shape& s : SHAPES) {
        Guarded src(s.bytes, s.srcOffset);
        for (std::size_t i = 0; i < s.bytes; ++i)
            src.data()[i] = static_cast<unsigned char>(i * 13 + i / 97);
        const std::uint32_t expected = referenceFold(src.data(), s.bytes);
        EXPECT_EQ(runTest("read", k, src.data(), nullptr, s.bytes), expected)
            << s.bytes << " at +" << s.srcOffset;
        // One changed byte anywhere changes the fold: no part goes unread.
        for (std::size_t at : {std::size_t{0}, s.bytes / 2, s.bytes - 1}) {
            src.data()[at] ^= 0x40;
            EXPECT_NE(runTest("read", k, src.data(), nullptr, s.bytes), expected)
                << s.bytes << " byte " << at;
            src.data()[at] ^= 0x40;
        }
        EXPECT_TRUE(src.guardsIntact());
    }
}

// Every pass of the test table on this kernel: buffers[0] holds what the
// row expects (or, for a test that writes nothing, is left alone), the
// buffers a pass only reads are left alone, and no byte beside them is
// touched. A new row is checked here without a line of its own.
TEST_P(EveryKernel, EveryTestOfTheTableLeavesWhatItsRowExpects) {
    const PassKernel& k = kernel();
    for (const TestRow& test : testTable()) {
        if (!test.pass) continue;
        for (const Shape& s : SHAPES) {
            std::vector<Guarded> buffers;
            for (int b = 0; b < test.buffers; ++b)
                buffers.emplace_back(s.bytes, b == 0 ? s.destOffset : s.srcOffset);
            void* pointers[MAX_TEST_BUFFERS] = {};
            const unsigned char* views[MAX_TEST_BUFFERS] = {};
            for (int b = 0; b < test.buffers; ++b) {
                fillWholeNumbers(buffers[b].data(), s.bytes, b);
                pointers[b] = buffers[b].data();
                views[b] = buffers[b].data();
            }
            std::vector<std::vector<unsigned char>> before;
            for (const Guarded& g : buffers) before.push_back(g.contents());
            test.pass(k, pointers, s.bytes);
            const std::string where = std::string(test.name) + " " + std::to_string(s.bytes);
            EXPECT_EQ(firstWrongByte(test, views, s.bytes), std::nullopt) << where;
            for (int b = test.expect ? 1 : 0; b < test.buffers; ++b)
                EXPECT_EQ(buffers[b].contents(), before[b]) << where << " buffer " << b;
            for (const Guarded& g : buffers) EXPECT_TRUE(g.guardsIntact()) << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Offered, EveryKernel, testing::ValuesIn(offeredNames()),
                         [](const testing::TestParamInfo<std::string>& p) {
                             std::string name;
                             for (char c : p.param)
                                 if (c != '-') name += c;
                             return name;
                         });

}  // namespace
