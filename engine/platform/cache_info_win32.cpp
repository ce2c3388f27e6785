/*
 * Asks Windows for its processor records, keeps those that describe a cache and reduces them to
 * one entry per level and type in sorted order. A failed query gives an empty list.
 */
#include <windows.h>

#include <algorithm>
#include <tuple>

#include "engine/platform/cache_info.h"

namespace {

bool typeOf(PROCESSOR_CACHE_TYPE type, CacheType& out) {
    switch (type) {
    case CacheData: out = CacheType::Data; return true;
    case CacheInstruction: out = CacheType::Instruction; return true;
    case CacheUnified: out = CacheType::Unified; return true;
    // Other kinds, such as a trace cache, have no CacheType and are skipped by the caller.
    default: return false;
    }
}

}  // namespace

std::vector<CacheLevel> systemCaches() {
    DWORD bytes = 0;
    // With no buffer this call is expected to fail; it leaves the needed size in `bytes`.
    GetLogicalProcessorInformation(nullptr, &bytes);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes == 0) return {};
    std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> entries(
        bytes / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION) + 1);
    if (!GetLogicalProcessorInformation(entries.data(), &bytes)) return {};
    // The second call updated `bytes` to what it wrote, so the spare entry goes.
    entries.resize(bytes / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));

    // One entry per cache instance: keep one per level and type.
    std::vector<CacheLevel> caches;
    for (const SYSTEM_LOGICAL_PROCESSOR_INFORMATION& entry : entries) {
        if (entry.Relationship != RelationCache || entry.Cache.Size == 0) continue;
        CacheLevel cache;
        if (!typeOf(entry.Cache.Type, cache.type)) continue;
        cache.level = entry.Cache.Level;
        cache.bytes = entry.Cache.Size;
        // The first instance stands for the rest: four cores' L1 data caches make one entry.
        const bool known = std::any_of(caches.begin(), caches.end(), [&](const CacheLevel& c) {
            return c.level == cache.level && c.type == cache.type;
        });
        if (!known) caches.push_back(cache);
    }
    std::sort(caches.begin(), caches.end(), [](const CacheLevel& a, const CacheLevel& b) {
        return std::tie(a.level, a.type) < std::tie(b.level, b.type);
    });
    return caches;
}
