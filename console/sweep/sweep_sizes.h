// The buffer sizes of a sweep: four points per doubling from FROM to TO.
#pragma once

#include <cstdint>
#include <vector>

constexpr std::uint64_t SWEEP_PAGE_BYTES = 4096;
constexpr int SWEEP_POINTS_PER_DOUBLING = 4;

// FROM x 2^(k/4) for k = 0, 1, ..., each rounded to the nearest whole page
// (never below one page), without repeats, ending with TO itself (rounded
// the same way). Empty when FROM is above TO.
std::vector<std::uint64_t> sweepSizes(std::uint64_t from, std::uint64_t to);
