// The processor's caches as the system reports them: what tells a figure of
// the cache from one of main memory, and how far beyond the caches a kernel
// trial must reach. One source file per system; the portable half, reading a
// sysfs tree and choosing the last level, is cache_levels.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class CacheType { Data, Instruction, Unified };

struct CacheLevel {
    int level = 0;  // 1 for L1
    CacheType type = CacheType::Unified;
    std::uint64_t bytes = 0;  // one instance, as one core or one socket sees it
};

// The caches of the first processor, one entry per level and type, smallest
// level first; empty when the system does not say.
std::vector<CacheLevel> systemCaches();

// The caches listed under a Linux sysfs directory such as
// /sys/devices/system/cpu/cpu0/cache (index*/level, type, size); empty when
// there is none. Portable, so that tests can give it a directory of their own.
std::vector<CacheLevel> cachesFromSysfs(const std::string& directory);

// The largest level that holds data (data or unified) and its size; 0 bytes
// when there is none.
CacheLevel lastLevelCache(const std::vector<CacheLevel>& caches);

// "data", "instruction", "unified".
const char* cacheTypeName(CacheType type);
