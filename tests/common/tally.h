// A measured cycle made up for a test: this many bytes in this many
// milliseconds.
#pragma once

#include <cstdint>

#include "engine/cycle_tally.h"

inline CycleTally tallyOf(std::uint64_t bytes, std::uint32_t ms) {
    CycleTally tally;
    tally.totalBytes = bytes;
    tally.elapsedMs = ms;
    return tally;
}
