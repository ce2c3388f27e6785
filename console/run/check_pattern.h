// The patterns the checked machines set their blocks to, and the search for
// the first byte a pass did not write as it must have.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

// Set and checked a chunk at a time, so that a stop is seen within a few
// megabytes.
constexpr std::size_t CHECK_CHUNK_BYTES = std::size_t{4} << 20;

// Sets the block's whole 32-bit words to the pattern of `seed`. Read as
// 64-bit doubles from the block's start, the pattern is whole numbers from
// 2^49 to 2^50, so that a pass on doubles gives exact, finite results on
// every kernel form. Two seeds that differ in their low 20 bits differ in
// every word; no pattern is a fill byte throughout. False when `run`
// turned 0 first.
bool setPattern(unsigned char* block, std::size_t bytes, std::uint32_t seed,
                const std::atomic<int>& run);
bool setPattern(unsigned char* block, std::size_t bytes, std::uint32_t seed,
                const std::atomic<bool>& stop);

// The offset of the first of the destination's `bytes` that is not `fill`, or
// with `sourceSeed` given, not the source's pattern.
std::optional<std::uint64_t> firstWrongByte(const unsigned char* dest, std::size_t bytes,
                                            std::uint8_t fill,
                                            std::optional<std::uint32_t> sourceSeed);
