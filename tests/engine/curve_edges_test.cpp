// The edge finder on curves with known steps: a clean staircase, the same
// with noise, a gradual step, a curve without one, and latency's rising steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/curve_edges.h"

namespace {

constexpr std::uint64_t KIB = 1024, MIB = 1024 * KIB;

// Sizes from 4 KiB to 1 GiB, four a doubling, as the sweep takes them.
std::vector<std::uint64_t> sweepLike() {
    std::vector<std::uint64_t> sizes;
    for (double bytes = 4096; bytes <= 1073741824.0 * 1.0001; bytes *= std::pow(2.0, 0.25))
        sizes.push_back(static_cast<std::uint64_t>(bytes + 0.5));
    return sizes;
}

// Levels: the figure of every size up to each level's end; `noise` a share
// of the figure, the same pattern every run.
std::vector<CurvePoint> staircase(const std::vector<std::pair<std::uint64_t, double>>& levels,
                                  double noise = 0) {
    std::vector<CurvePoint> curve;
    unsigned seed = 12345;
    for (std::uint64_t bytes : sweepLike()) {
        double value = levels.back().second;
        for (const auto& level : levels)
            if (bytes <= level.first) {
                value = level.second;
                break;
            }
        seed = seed * 1103515245u + 12345u;
        const double wiggle = (static_cast<double>(seed >> 16 & 0x7fff) / 32767.0 * 2 - 1) * noise;
        curve.push_back({bytes, value * (1 + wiggle)});
    }
    return curve;
}

// The first size of the sweep beyond `bytes`: where a level ending there steps.
std::uint64_t firstPast(std::uint64_t bytes) {
    for (std::uint64_t size : sweepLike())
        if (size > bytes) return size;
    return 0;
}

// Within `points` of the sweep either way (a quarter of a doubling each).
void expectNear(const std::vector<CurveEdge>& found, const std::vector<std::uint64_t>& want,
                int points = 1) {
    const double most = std::pow(2.0, 0.25 * points) * 1.01;
    ASSERT_EQ(found.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const double ratio = static_cast<double>(found[i].bytes) / static_cast<double>(want[i]);
        EXPECT_GT(ratio, 1 / most) << found[i].bytes << " for " << want[i];
        EXPECT_LT(ratio, most) << found[i].bytes << " for " << want[i];
    }
}

const std::vector<std::pair<std::uint64_t, double>> BANDWIDTH = {
    {32 * KIB, 100}, {512 * KIB, 60}, {32 * MIB, 30}, {1ull << 40, 10}};

TEST(CurveEdges, FindsEachStepOfACleanStaircase) {
    const std::vector<CurveEdge> edges = curveEdges(staircase(BANDWIDTH), false);
    ASSERT_EQ(edges.size(), 3u);
    // Clean steps are found exactly.
    EXPECT_EQ(edges[0].bytes, firstPast(32 * KIB));
    EXPECT_EQ(edges[1].bytes, firstPast(512 * KIB));
    EXPECT_EQ(edges[2].bytes, firstPast(32 * MIB));
    EXPECT_DOUBLE_EQ(edges[0].before, 100);
    EXPECT_DOUBLE_EQ(edges[0].after, 60);
}

TEST(CurveEdges, NoiseOfAFewPercentMakesNoEdgeOfItsOwn) {
    for (const double noise : {0.05, 0.12}) {
        const std::vector<CurveEdge> edges = curveEdges(staircase(BANDWIDTH, noise), false);
        expectNear(edges, {firstPast(32 * KIB), firstPast(512 * KIB), firstPast(32 * MIB)});
    }
    // Noise alone is no step.
    EXPECT_TRUE(curveEdges(staircase({{1ull << 40, 20}}, 0.12), false).empty());
}

TEST(CurveEdges, AGradualStepIsOneEdgeAtItsSteepest) {
    // From 30 to 10 over a doubling and a half around 9 MiB, as a team leaving
    // caches spread over several L3s does.
    std::vector<CurvePoint> curve;
    for (std::uint64_t bytes : sweepLike()) {
        const double octaves = std::log2(static_cast<double>(bytes) / (9.0 * MIB));
        const double share = 1 / (1 + std::exp(-octaves * 3));
        curve.push_back({bytes, 30 - 20 * share});
    }
    // Within half a doubling: a smooth step has no one size of its own.
    expectNear(curveEdges(curve, false), {9 * MIB}, 2);
}

TEST(CurveEdges, LatencyStepsUpward) {
    const std::vector<CurvePoint> latency =
        staircase({{32 * KIB, 1.2}, {512 * KIB, 4}, {32 * MIB, 15}, {1ull << 40, 110}}, 0.05);
    expectNear(curveEdges(latency, true),
               {firstPast(32 * KIB), firstPast(512 * KIB), firstPast(32 * MIB)});
    // Read the wrong way, rising steps are none.
    EXPECT_TRUE(curveEdges(latency, false).empty());
}

TEST(CurveEdges, TooShortACurveHasNone) {
    EXPECT_TRUE(curveEdges({{4096, 10}, {8192, 1}}, false).empty());
    EXPECT_TRUE(curveEdges({}, true).empty());
}

}  // namespace
