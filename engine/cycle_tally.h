#pragma once

#include <cstdint>

// One measuring cycle.
struct CycleTally {
    std::uint32_t startTick = 0;   // tick at the start of the cycle
    std::int32_t passesLeft = 0;   // counts down from the pass budget
    std::uint64_t totalBytes = 0;  // bytes moved by the finished passes
    std::uint32_t elapsedMs = 0;   // tick after the last pass minus startTick
};
