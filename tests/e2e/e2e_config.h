// What one run of the end-to-end test expects: the program to start and what
// the user's locale makes it show; and how the stress run is to go.
#pragma once

#include <cstdint>
#include <string>

struct E2eConfig {
    std::string exePath;
    std::string thousandsSeparator;
    std::string domainEnding;  // the credit line's last part, after the dot
    // Fixed, so a failing stress run can be replayed; --stress-seed=N or
    // QUILLORY_STRESS_SEED choose another.
    std::uint32_t stressSeed = 20240917;
    unsigned stressSeconds = 60;
};

const E2eConfig& e2eConfig();
