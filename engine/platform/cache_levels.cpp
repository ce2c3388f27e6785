// The system-independent half of the cache facts: reading a sysfs tree, and
// choosing the last level.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <tuple>

#include "engine/platform/cache_info.h"

namespace {

// A file that will not open makes getline fail as an empty one does, so one test covers both. The
// newline is dropped, which lets the callers compare whole words.
bool readFirstLine(const std::string& path, std::string& line) {
    std::ifstream file(path);
    return static_cast<bool>(std::getline(file, line));
}

// "32K", "36608K", "1M", "512": bytes, or 0 for anything else.
std::uint64_t sizeFromText(const std::string& text) {
    std::uint64_t value = 0;
    std::size_t at = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        // Tested before each further digit, this keeps the value below 2^28, so that even the
        // shift by 30 for "G" fits in 64 bits.
        if (value > (UINT64_MAX >> 40)) return 0;
        value = value * 10 + static_cast<unsigned>(text[at] - '0');
    }
    if (at == 0) return 0;
    const std::string unit = text.substr(at);
    if (unit.empty()) return value;
    // "36608K" becomes 36608 * 1024 = 37486592. The unit must be the whole rest of the text, so
    // "32KB" gives 0.
    if (unit == "K") return value << 10;
    if (unit == "M") return value << 20;
    if (unit == "G") return value << 30;
    return 0;
}

bool typeFromText(const std::string& text, CacheType& type) {
    if (text == "Data")
        type = CacheType::Data;
    else if (text == "Instruction")
        type = CacheType::Instruction;
    else if (text == "Unified")
        type = CacheType::Unified;
    else
        return false;
    return true;
}

}  // namespace

std::vector<CacheLevel> cachesFromSysfs(const std::string& directory) {
    std::vector<CacheLevel> caches;
    // The indexes are numbered from 0 without gaps.
    for (int index = 0; index < 64; ++index) {
        const std::string entry = directory + "/index" + std::to_string(index) + "/";
        std::string level, type, size;
        // A missing level file marks the end of the list, whereas an entry with an unreadable size
        // or an unknown type is passed over and the next one tried.
        if (!readFirstLine(entry + "level", level)) break;
        CacheLevel cache;
        if (!readFirstLine(entry + "type", type) || !readFirstLine(entry + "size", size) ||
            !typeFromText(type, cache.type))
            continue;
        // The size parser serves for the level too: text that is no number gives 0, which the
        // range check below turns away.
        cache.level = static_cast<int>(sizeFromText(level));
        cache.bytes = sizeFromText(size);
        if (cache.level > 0 && cache.level < 10 && cache.bytes > 0) caches.push_back(cache);
    }
    std::sort(caches.begin(), caches.end(), [](const CacheLevel& a, const CacheLevel& b) {
        return std::tie(a.level, a.type) < std::tie(b.level, b.type);
    });
    return caches;
}

CacheLevel lastLevelCache(const std::vector<CacheLevel>& caches) {
    CacheLevel last;
    for (const CacheLevel& cache : caches) {
        if (cache.type == CacheType::Instruction) continue;
        // The level counts before the size: an L3 of 4M wins over an L2 of 8M. Size decides only
        // within one level, and an empty list leaves the default with its 0 bytes.
        if (cache.level > last.level || (cache.level == last.level && cache.bytes > last.bytes))
            last = cache;
    }
    return last;
}

const char* cacheTypeName(CacheType type) {
    switch (type) {
    case CacheType::Data: return "data";
    case CacheType::Instruction: return "instruction";
    case CacheType::Unified: return "unified";
    }
    // Reached only by a value outside the enumeration.
    return "";
}
