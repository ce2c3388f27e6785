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

// The page-group order: one cycle through every line of the buffer, from
// the line it returns; buffers of whole groups, of a part of a group, and
// with a page cut short.
TEST(PageGroupChase, VisitsEveryLineOnceARoundAndStaysInItsBuffer) {
    const std::size_t page = CHASE_PAGE_BYTES / CHASE_LINE_BYTES;
    for (std::size_t count : {2u, 3u, 64u, 65u, 1000u, 16u * 64u, 40u * 64u + 9u}) {
        for (std::uint64_t seed : {0ull, 5ull, 0xFFFFFFFFFFFFull}) {
            ChaseBuffer buffer(count + page);  // a page beyond, which the chase must not reach
            const void* start =
                linkChase(buffer.lines.data(), count * CHASE_LINE_BYTES, seed,
                          ChaseOrder::PageGroups);
            ASSERT_NE(start, nullptr);
            std::set<std::size_t> seen;
            const void* p = start;
            for (std::size_t step = 0; step < count; ++step) {
                ASSERT_LT(buffer.lineOf(p), count) << "left the buffer of " << count << " lines";
                ASSERT_TRUE(seen.insert(buffer.lineOf(p)).second)
                    << "line " << buffer.lineOf(p) << " twice in a round of " << count
                    << " lines, seed " << seed;
                p = followChase(p, 1);
            }
            EXPECT_EQ(p, start) << count << " lines, seed " << seed;
        }
    }
}

// Each visit of a group (a run of CHASE_GROUP_PAGES pages' every other
// line) stays on that many pages, and takes from each page lines of one
// parity only, so no 128-byte pair is loaded twice in a visit; the pages
// of a group are not the buffer's neighbours.
TEST(PageGroupChase, AVisitStaysOnItsGroupsPagesAndSkipsNeighbouringLines) {
    const std::size_t perPage = CHASE_PAGE_BYTES / CHASE_LINE_BYTES;
    const std::size_t visitLoads = CHASE_GROUP_PAGES * perPage / CHASE_GROUP_LINE_GAP;
    const std::size_t pages = 8 * CHASE_GROUP_PAGES;
    ChaseBuffer buffer(pages * perPage);
    const void* p =
        linkChase(buffer.lines.data(), buffer.lines.size(), 11, ChaseOrder::PageGroups);
    int neighbourGroups = 0;
    for (std::size_t visit = 0; visit < pages / CHASE_GROUP_PAGES * CHASE_GROUP_LINE_GAP;
         ++visit) {
        std::set<std::size_t> pagesSeen;
        std::set<std::size_t> parities;
        for (std::size_t load = 0; load < visitLoads; ++load) {
            const std::size_t line = buffer.lineOf(p);
            pagesSeen.insert(line / perPage);
            parities.insert(line % CHASE_GROUP_LINE_GAP);
            p = followChase(p, 1);
        }
        EXPECT_EQ(pagesSeen.size(), CHASE_GROUP_PAGES) << "visit " << visit;
        EXPECT_EQ(parities.size(), 1u) << "visit " << visit;
        if (*pagesSeen.rbegin() - *pagesSeen.begin() == CHASE_GROUP_PAGES - 1) ++neighbourGroups;
    }
    EXPECT_LT(neighbourGroups, 2) << "the groups should be scattered pages, not stretches";
}

TEST(LatencyChase, BuffersOfFewerThanTwoLinesAreRefused) {
    ChaseBuffer buffer(1);
    EXPECT_EQ(linkChase(buffer.lines.data(), buffer.lines.size(), 1), nullptr);
    EXPECT_EQ(linkChase(buffer.lines.data(), CHASE_LINE_BYTES + 63, 1), nullptr);
    EXPECT_EQ(linkChase(buffer.lines.data(), buffer.lines.size(), 1, ChaseOrder::PageGroups),
              nullptr);
}

TEST(LatencyChase, NanosecondsPerLoad) {
    EXPECT_DOUBLE_EQ(nanosecondsPerLoad(1.0e9, 10000000), 100.0);
    EXPECT_DOUBLE_EQ(nanosecondsPerLoad(5.0, 0), 0.0);
}

}  // namespace
