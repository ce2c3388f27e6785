// --caches: the cache sizes given by hand, for machines whose system
// reports them wrongly (a virtual machine's, most often).
#pragma once

#include <string>
#include <vector>

#include "engine/platform/cache_info.h"

// "L1=32K,L2=512K,L3=64M" (any case, any of the levels 1 to 4, in any
// order): level 1 is the data cache, the others unified, smallest level
// first. Empty when read; else the one line that says what is wrong.
std::string readCaches(const std::string& value, std::vector<CacheLevel>& caches);
