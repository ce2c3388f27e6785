// The tests on doubles, on every kernel form this machine has (each width
// of the streaming kernel too): the destination after a pass against
// values the test works out on its own, as STREAM checks its arrays; no
// byte beside the destination's whole doubles is touched, and the sources
// are left as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/kernel_family.h"
#include "engine/test_table.h"
#include "tests/common/guarded_buffer.h"

namespace {

// A guarded buffer read and written as doubles.
class GuardedDoubles : public GuardedBuffer {
public:
    using GuardedBuffer::GuardedBuffer;
    double at(std::size_t i) const {
        double value;
        std::memcpy(&value, data() + 8 * i, sizeof value);
        return value;
    }
    void set(std::size_t i, double value) { std::memcpy(data() + 8 * i, &value, sizeof value); }
};

// Every form the machine can run, not only the widest of each name.
std::vector<const PassKernel*> everyForm() {
    std::vector<const PassKernel*> forms;
    for (const PassKernel& kernel : allKernels())
        if (hasFeatures(machineFeatures(), kernel.needs)) forms.push_back(&kernel);
    return forms;
}

// Source b of element i: whole numbers of either sign, so every result is exact.
double source(int b, std::size_t i) {
    const auto n = static_cast<std::int64_t>(i);
    switch (b) {
    case 1: return static_cast<double>(n + 1);
    case 2: return static_cast<double>(3 * n - 7);
    default: return static_cast<double>(1000 - 2 * n);
    }
}

// What STREAM's kernels leave in a[i], from the sources above, s = 3.
struct Mix {
    const char* test;
    std::function<std::int64_t(std::int64_t)> expected;
};
const Mix MIXES[] = {
    {"scale", [](std::int64_t i) { return 3 * (i + 1); }},
    {"add", [](std::int64_t i) { return (i + 1) + (3 * i - 7); }},
    {"triad", [](std::int64_t i) { return (i + 1) + 3 * (3 * i - 7); }},
    {"3:1", [](std::int64_t i) { return (i + 1) + (3 * i - 7) + (1000 - 2 * i); }},
};

struct Shape {
    std::size_t bytes, destOffset, srcOffset;
};
// Fewer doubles than a vector holds; no multiple of the widest step of four
// 64-byte vectors; sizes that are no multiple of 8; a destination on a
// double's boundary but not a vector's; one off a double's boundary.
const Shape SHAPES[] = {{0, 0, 0},
                        {5, 0, 0},
                        {8, 0, 0},
                        {24, 8, 0},
                        {4096, 0, 0},
                        {4096 + 8 * 13 + 5, 24, 8},
                        {4096 + 8 * 3, 40, 4},
                        {4096 + 3, 4, 0},
                        {(1u << 20) + 8 * 7 + 4, 56, 16}};

class EveryForm : public testing::TestWithParam<const PassKernel*> {};

TEST_P(EveryForm, EachMixLeavesWhatStreamsKernelComputesAndTouchesNothingElse) {
    const PassKernel& kernel = *GetParam();
    for (const Mix& mix : MIXES) {
        const TestRow& test = *findTest(mix.test);
        for (const Shape& s : SHAPES) {
            const std::string where = std::string(mix.test) + " on " + std::to_string(s.bytes) +
                                      " bytes at +" + std::to_string(s.destOffset);
            std::vector<GuardedDoubles> buffers;
            for (int b = 0; b < test.buffers; ++b)
                buffers.emplace_back(s.bytes, b == 0 ? s.destOffset : s.srcOffset + 8 * (b - 1));
            const std::size_t doubles = s.bytes / 8;
            for (int b = 1; b < test.buffers; ++b)
                for (std::size_t i = 0; i < doubles; ++i) buffers[b].set(i, source(b, i));
            // A tail that is no whole double is a source's too: never read as one.
            for (int b = 1; b < test.buffers; ++b)
                for (std::size_t i = doubles * 8; i < s.bytes; ++i) buffers[b].data()[i] = 0x7F;
            std::vector<std::vector<unsigned char>> before;
            for (const GuardedDoubles& g : buffers) before.push_back(g.contents());

            void* pointers[MAX_TEST_BUFFERS] = {};
            for (int b = 0; b < test.buffers; ++b) pointers[b] = buffers[b].data();
            EXPECT_EQ(test.pass(kernel, pointers, s.bytes), 0u);

            std::size_t wrong = 0;
            for (std::size_t i = 0; i < doubles; ++i)
                if (buffers[0].at(i) !=
                    static_cast<double>(mix.expected(static_cast<std::int64_t>(i))))
                    ++wrong;
            EXPECT_EQ(wrong, 0u) << where;
            // The destination's bytes past its last whole double stay as they were.
            EXPECT_TRUE(buffers[0].untouchedBeyond(doubles * 8)) << where;
            for (int b = 1; b < test.buffers; ++b) {
                EXPECT_EQ(buffers[b].contents(), before[b]) << where << " source " << b;
                EXPECT_TRUE(buffers[b].untouchedBeyond(s.bytes)) << where << " source " << b;
            }
        }
    }
}

// STREAM's own check: a = 1, b = 2, c = 0, a = 2a, then ten rounds of its
// four kernels in its order, c = a, b = s*c, c = a + b, a = b + s*c, each
// array against the scalars the same steps give. Every form's copy, scale,
// add and triad together, over arrays of an odd number of doubles.
TEST_P(EveryForm, StreamsTenRoundsEndWhereItsScalarsDo) {
    const PassKernel& kernel = *GetParam();
    constexpr std::size_t N = 4096 + 13;
    std::vector<double> a(N, 2.0), b(N, 2.0), c(N, 0.0);
    double aj = 2.0, bj = 2.0, cj = 0.0;
    const auto run = [&](const char* name, double* dest, double* x, double* y) {
        void* buffers[MAX_TEST_BUFFERS] = {dest, x, y, nullptr};
        findTest(name)->pass(kernel, buffers, N * sizeof(double));
    };
    for (int round = 0; round < 10; ++round) {
        run("copy", c.data(), a.data(), nullptr);
        run("scale", b.data(), c.data(), nullptr);
        run("add", c.data(), a.data(), b.data());
        run("triad", a.data(), b.data(), c.data());
        cj = aj;
        bj = 3.0 * cj;
        cj = aj + bj;
        aj = bj + 3.0 * cj;
    }
    // A round makes a 15 times what it was, b 3 and c 4 times a's start.
    EXPECT_EQ(aj, 2.0 * 576650390625.0);  // 2 x 15^10
    EXPECT_EQ(a, std::vector<double>(N, aj));
    EXPECT_EQ(b, std::vector<double>(N, bj));
    EXPECT_EQ(c, std::vector<double>(N, cj));
}

INSTANTIATE_TEST_SUITE_P(Machine, EveryForm, testing::ValuesIn(everyForm()),
                         [](const testing::TestParamInfo<const PassKernel*>& p) {
                             std::string name;
                             for (const char* c = p.param->name; *c; ++c)
                                 if (*c != '-') name += *c;
                             return name + std::to_string(p.index);
                         });

}  // namespace
