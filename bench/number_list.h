// "1,10,100" as the numbers 1, 10 and 100: the benchmarks' size lists.
#pragma once

#include <cstdlib>
#include <vector>

inline std::vector<int> numberList(const char* text) {
    std::vector<int> list;
    for (const char* p = text; *p;) {
        list.push_back(std::atoi(p));
        while (*p && *p != ',') ++p;
        if (*p == ',') ++p;
    }
    return list;
}
