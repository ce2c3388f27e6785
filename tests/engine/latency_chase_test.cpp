/*
 * Links the lines of a buffer into one cycle with linkChase and walks it with followChase, turning
 * each pointer back into a line number to judge the order. The tests check that the cycle is
 * complete, that long walks agree with single steps, that the order is scattered and that too
 * small a buffer gives nullptr.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "engine/latency_chase.h"

namespace {

struct ChaseBuffer {
    explicit ChaseBuffer(std::size_t lineCount) : lines(lineCount * CHASE_LINE_BYTES) {}
    // Rounds down to a whole line; p must point into this buffer.
    std::size_t lineOf(const void* p) const {
        return static_cast<std::size_t>(static_cast<const unsigned char*>(p) - lines.data()) /
               CHASE_LINE_BYTES;
    }
    std::vector<unsigned char> lines;
};

// Every seed and length: one round from any line passes each line exactly
// once and comes back to where it began.
TEST(LatencyChase, VisitsEveryLineOnceARound) {
    for (std::size_t count : {2u, 3u, 7u, 64u, 1000u, 4097u}) {
        for (std::uint64_t seed : {0ull, 1ull, 42ull, 0xFFFFFFFFFFFFull}) {
            ChaseBuffer buffer(count);
            const void* start = linkChase(buffer.lines.data(), buffer.lines.size(), seed);
            ASSERT_EQ(start, buffer.lines.data());
            std::set<std::size_t> seen;
            const void* p = start;
            for (std::size_t step = 0; step < count; ++step) {
                // insert reports false for a line already in the set, which means the cycle closed
                // too early.
                ASSERT_TRUE(seen.insert(buffer.lineOf(p)).second)
                    << "line " << buffer.lineOf(p) << " twice in a round of " << count
                    << " lines, seed " << seed;
                p = followChase(p, 1);
            }
            EXPECT_EQ(p, start) << count << " lines, seed " << seed;
            EXPECT_EQ(followChase(start, 3 * count), start);
        }
    }
}

TEST(LatencyChase, FollowsTheSameLinksInBatchesAsOneByOne) {
    ChaseBuffer buffer(513);
    const void* start = linkChase(buffer.lines.data(), buffer.lines.size(), 7);
    // The counts lie on both sides of 8 and just past 16, and 1000 steps go past the end of the
    // 513-line cycle.
    for (std::uint64_t steps : {1ull, 7ull, 8ull, 9ull, 17ull, 1000ull}) {
        const void* single = start;
        for (std::uint64_t i = 0; i < steps; ++i) single = followChase(single, 1);
        EXPECT_EQ(followChase(start, steps), single) << steps << " steps";
    }
}

TEST(LatencyChase, TheOrderIsNotTheBuffersOwn) {
    ChaseBuffer buffer(1024);
    const void* p = linkChase(buffer.lines.data(), buffer.lines.size(), 3);
    int neighbours = 0;
    for (int i = 0; i < 1024; ++i) {
        const void* next = followChase(p, 1);
        // In a random cycle each line precedes its upper neighbour with a chance of 1 in 1023, so
        // about one such pair is expected, far below 16.
        if (buffer.lineOf(next) == buffer.lineOf(p) + 1) ++neighbours;
        p = next;
    }
    EXPECT_LT(neighbours, 16) << "a prefetcher would follow a mostly ascending chase";
}

TEST(LatencyChase, BuffersOfFewerThanTwoLinesAreRefused) {
    ChaseBuffer buffer(1);
    EXPECT_EQ(linkChase(buffer.lines.data(), buffer.lines.size(), 1), nullptr);
    // A line and 63 bytes still hold only one whole line.
    EXPECT_EQ(linkChase(buffer.lines.data(), CHASE_LINE_BYTES + 63, 1), nullptr);
}

TEST(LatencyChase, NanosecondsPerLoad) {
    EXPECT_DOUBLE_EQ(nanosecondsPerLoad(1.0e9, 10000000), 100.0);
    EXPECT_DOUBLE_EQ(nanosecondsPerLoad(5.0, 0), 0.0);
}

}  // namespace
