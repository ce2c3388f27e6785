// The time of one dependent load: a pointer chase through a buffer whose
// cache lines are linked into one random cycle. Each line is visited once a
// round, in an order no prefetcher can guess, so a smaller working set's
// cache cannot hide the cost of the buffer's own size.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t CHASE_LINE_BYTES = 64;

// Links the buffer's lines (bytes / CHASE_LINE_BYTES of them, at least two)
// into one cycle chosen by `seed`: the first pointer-sized word of each line
// points to the next line. Returns the first line, or nullptr when the
// buffer holds fewer than two lines.
void* linkChase(void* buffer, std::size_t bytes, std::uint64_t seed);

// Follows `steps` links from `start` and returns where it ended, so that no
// load can be left out.
const void* followChase(const void* start, std::uint64_t steps);

// Nanoseconds per dependent load.
inline double nanosecondsPerLoad(double elapsedNs, std::uint64_t loads) {
    return loads ? elapsedNs / static_cast<double>(loads) : 0.0;
}
