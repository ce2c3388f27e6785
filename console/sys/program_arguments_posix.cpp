#include "console/sys/program_arguments.h"

bool programArguments(int argc, char** argv, std::vector<std::string>& arguments) {
    // The bytes as given: a name is whatever the file system holds.
    arguments.assign(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    return true;
}
