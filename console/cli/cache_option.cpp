/*
 * Reads the value of --caches into a list of cache levels, one comma-separated item per turn of a
 * loop. Each item passes a check of its name, then of duplicates, then of its size before it is
 * appended, and the first failure returns its message at once. The caller should use the list only
 * after an empty return, since a failure leaves in it the levels read until then, unsorted.
 */
#include "console/cli/cache_option.h"

#include <algorithm>

#include "console/cli/console_text.h"
#include "engine/buffer_size.h"

namespace {

// The name check compares a single digit with '1' + MOST_LEVELS, so this can't go above 9.
constexpr int MOST_LEVELS = 4;
const char* const FORM = "such as L1=32K,L2=512K,L3=64M";

}  // namespace

std::string readCaches(const std::string& value, std::vector<CacheLevel>& caches) {
    caches.clear();
    std::string rest = value;
    // The test stands at the end so that an empty value still goes through once and is refused as
    // an item without a name.
    do {
        const auto comma = rest.find(',');
        const std::string item = rest.substr(0, comma);
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
        // "L1=32K," would leave nothing to read and end the loop as if complete, so the trailing
        // comma is caught here. In "L1=32K,,L2=512K" the empty item fails the name check instead.
        if (comma != std::string::npos && rest.empty())
            return "--caches takes levels and sizes " + std::string(FORM) + ", not " +
                   quotedArgument(value);

        const auto eq = item.find('=');
        const std::string name = lowerCase(item.substr(0, eq));
        // Without '=' the name is the whole item, so a bare "L1" would pass as a name if eq were
        // not tested too.
        const bool named = eq != std::string::npos && name.size() == 2 && name[0] == 'l' &&
                           name[1] >= '1' && name[1] < '1' + MOST_LEVELS;
        if (!named)
            return "--caches takes levels L1 to L" + std::to_string(MOST_LEVELS) +
                   " with their sizes " + FORM + ", not " + quotedArgument(item);
        const int level = name[1] - '0';
        const std::string label = "L" + std::to_string(level);
        if (std::any_of(caches.begin(), caches.end(),
                        [&](const CacheLevel& c) { return c.level == level; }))
            return "--caches gives " + label + " twice";

        // A bare number is megabytes to --size; a cache is never written so.
        const std::string size = item.substr(eq + 1);
        std::uint64_t bytes = 0;
        // The empty check comes first because back() on an empty string is undefined.
        const bool unit =
            !size.empty() && std::string("kKmMgG").find(size.back()) != std::string::npos;
        if (!unit || parseSizeText(size, bytes) != SizeParse::Ok)
            return "--caches: " + quotedArgument(size) + " is no size for " + label +
                   " (a whole number of 4 KiB pages with K, M or G: 48K, 1.25M, 64M)";
        caches.push_back({level, level == 1 ? CacheType::Data : CacheType::Unified, bytes});
    } while (!rest.empty());
    // Duplicates were refused above, so no two levels compare equal: "L3=64M,L1=32K" always comes
    // out as 1, 3.
    std::sort(caches.begin(), caches.end(),
              [](const CacheLevel& a, const CacheLevel& b) { return a.level < b.level; });
    return "";
}
