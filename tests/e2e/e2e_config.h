// What one run of the end-to-end test expects: the program to start and what
// the user's locale makes it show.
#pragma once

#include <string>

struct E2eConfig {
    std::string exePath;
    std::string thousandsSeparator;
    std::string domainEnding;  // the credit line's last part, after the dot
};

const E2eConfig& e2eConfig();
