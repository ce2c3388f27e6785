// quillory_e2e PATH_TO_QUILLORY_EXE THOUSANDS_SEPARATOR DOMAIN_ENDING [gtest flags]
#include <cstdio>

#include <gtest/gtest.h>

#include "e2e_config.h"

namespace {

E2eConfig config;

}  // namespace

const E2eConfig& e2eConfig()
{
    return config;
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s QUILLORY_EXE THOUSANDS_SEPARATOR DOMAIN_ENDING\n",
                     argv[0]);
        return 2;
    }
    config.exePath = argv[1];
    config.thousandsSeparator = argv[2];
    config.domainEnding = argv[3];
    return RUN_ALL_TESTS();
}
