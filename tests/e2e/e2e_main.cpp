// quillory_e2e PATH_TO_QUILLORY_EXE THOUSANDS_SEPARATOR DOMAIN_ENDING
//              [--stress-seed=N] [--stress-seconds=N] [gtest flags]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/e2e_config.h"

namespace {

// Filled in by main before RUN_ALL_TESTS; the tests read it through e2eConfig().
E2eConfig config;

// Reads "--name=N" into `value`; false when `arg` is not that option.
bool readOption(const std::string& arg, const std::string& name, unsigned long& value) {
    // The '=' belongs to the match: "--stress-seed=7" gives 7, while a bare "--stress-seed" is not
    // taken and ends up among the positional arguments.
    const std::string lead = "--" + name + "=";
    if (arg.compare(0, lead.size(), lead) != 0) {
        return false;
    }
    value = std::strtoul(arg.c_str() + lead.size(), nullptr, 10);
    return true;
}

}  // namespace

const E2eConfig& e2eConfig() { return config; }

int main(int argc, char** argv) {
    // GoogleTest removes its own flags from argv here, so they are not counted as positional
    // arguments below.
    testing::InitGoogleTest(&argc, argv);
    // Read before the command line, so that a --stress-seed option overrides the environment.
    if (const char* seed = std::getenv("QUILLORY_STRESS_SEED")) {
        config.stressSeed = static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10));
    }
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        unsigned long value = 0;
        if (readOption(argv[i], "stress-seed", value)) {
            config.stressSeed = static_cast<std::uint32_t>(value);
        } else if (readOption(argv[i], "stress-seconds", value)) {
            config.stressSeconds = static_cast<unsigned>(value);
        } else {
            positional.emplace_back(argv[i]);
        }
    }
    // An unknown or misspelt option counts as positional too, so it also leads to the usage text.
    // The exit code 2 differs from the 0 or 1 of RUN_ALL_TESTS.
    if (positional.size() != 3) {
        std::fprintf(stderr,
                     "usage: %s QUILLORY_EXE THOUSANDS_SEPARATOR DOMAIN_ENDING"
                     " [--stress-seed=N] [--stress-seconds=N]\n",
                     argv[0]);
        return 2;
    }
    config.exePath = positional[0];
    config.thousandsSeparator = positional[1];
    config.domainEnding = positional[2];
    return RUN_ALL_TESTS();
}
