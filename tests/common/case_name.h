// Names for parameterised cases, made from the words that say what a case
// is: "Fill Memory on 1000 Mega Byte" gives FillMemoryOn1000MegaByte.
#pragma once

#include <cctype>
#include <string>

inline std::string caseName(const std::string& words) {
    std::string name;
    bool wordStart = true;
    for (const char c : words) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u)) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(u)) : c;
        wordStart = false;
    }
    return name;
}

// For INSTANTIATE_TEST_SUITE_P over cases whose `why` says what they are.
struct NameFromWhy {
    template <typename Info>
    std::string operator()(const Info& info) const {
        return caseName(info.param.why);
    }
};
