// The time of one dependent load: a pointer chase through a buffer whose
// cache lines are linked into one random cycle. Each line is visited once a
// round, in an order no prefetcher can guess, so a smaller working set's
// cache cannot hide the cost of the buffer's own size.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t CHASE_LINE_BYTES = 64;

// How the cycle runs through the lines.
// Lines: any line may follow any other, so on a large buffer nearly every
// load also misses the TLB and walks the page tables: the worst case, and
// what a program meets that jumps about a large structure.
// PageGroups: the 4 KiB pages are dealt at random into groups of
// CHASE_GROUP_PAGES (scattered over the buffer, so no stretch of memory is
// favoured); the chase takes every other line of each page of a group, in
// a random order, before it moves to the next group, and the other half of
// the lines in a second round. A group's translations stay in the TLB
// while its lines are loaded, and no two lines loaded in one visit share a
// 128-byte pair, which the adjacent-line prefetcher would fetch together:
// the time of a load that misses the caches but not the TLB.
enum class ChaseOrder { Lines, PageGroups };

constexpr std::size_t CHASE_PAGE_BYTES = 4096;
constexpr std::size_t CHASE_GROUP_PAGES = 16;
// Within one visit of a group, the lines of a page are this many lines apart.
constexpr std::size_t CHASE_GROUP_LINE_GAP = 2;

// Links the buffer's lines (bytes / CHASE_LINE_BYTES of them, at least two)
// into one cycle chosen by `seed`: the first pointer-sized word of each line
// points to the next line. Returns the line the cycle starts at (the first
// line for Lines), or nullptr when the buffer holds fewer than two lines.
void* linkChase(void* buffer, std::size_t bytes, std::uint64_t seed,
                ChaseOrder order = ChaseOrder::Lines);

// Follows `steps` links from `start` and returns where it ended, so that no
// load can be left out.
const void* followChase(const void* start, std::uint64_t steps);

// Nanoseconds per dependent load.
inline double nanosecondsPerLoad(double elapsedNs, std::uint64_t loads) {
    return loads ? elapsedNs / static_cast<double>(loads) : 0.0;
}
