/*
 * Takes the first processor's caches from sysfs, or from the C library's sysconf where sysfs
 * yields none and the names are defined; the list stays empty if neither answers.
 */
#include <unistd.h>

#include "engine/platform/cache_info.h"

std::vector<CacheLevel> systemCaches() {
    std::vector<CacheLevel> caches = cachesFromSysfs("/sys/devices/system/cpu/cpu0/cache");
    if (!caches.empty()) return caches;
#ifdef _SC_LEVEL1_DCACHE_SIZE
    // Without sysfs (a container may hide it) the C library may still know.
    const struct {
        int name;
        int level;
        CacheType type;
    } queries[] = {
        {_SC_LEVEL1_DCACHE_SIZE, 1, CacheType::Data},
        {_SC_LEVEL1_ICACHE_SIZE, 1, CacheType::Instruction},
        {_SC_LEVEL2_CACHE_SIZE, 2, CacheType::Unified},
        {_SC_LEVEL3_CACHE_SIZE, 3, CacheType::Unified},
        {_SC_LEVEL4_CACHE_SIZE, 4, CacheType::Unified},
    };
    // The table is already in order of level and type, so the result needs no sort.
    for (const auto& query : queries) {
        const long bytes = sysconf(query.name);
        // An unknown cache comes back as -1 or 0 and gets no entry.
        if (bytes > 0)
            caches.push_back({query.level, query.type, static_cast<std::uint64_t>(bytes)});
    }
#endif
    return caches;
}
