// What the command line asks for, and how it is read.
#pragma once

#include <climits>
#include <string>
#include <vector>

#include "console/cli/machine_options.h"
#include "engine/catalogue.h"

enum class OutputFormat { Text, Json, Csv };

enum class CliAction { Measure, MeasureAll, List, Help, Version };

constexpr int ALL_DEFAULT_CYCLES = 3;
constexpr int MAX_CYCLES = INT_MAX;

// Exit codes of the tool besides 0. When several apply, the first of write
// failure, check failure, signal and missing memory is the one given.
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_NO_MEMORY = 3;
constexpr int EXIT_WRITE_FAILED = 4;
constexpr int EXIT_CHECK_FAILED = 5;
constexpr int EXIT_SIGNAL_BASE = 128;  // plus the number of the signal that stopped the run
constexpr int EXIT_INTERRUPTED = EXIT_SIGNAL_BASE + 2;  // Ctrl+C

struct CliOptions {
    CliAction action = CliAction::Measure;
    int testIndex = DEFAULT_TEST_INDEX;
    int sizeIndex = DEFAULT_SIZE_INDEX;
    int cycles = 0;  // result lines per selection; 0 runs until Ctrl+C
    OutputFormat format = OutputFormat::Text;
    MachineChoice machine;
};

struct ParseResult {
    bool ok = false;
    CliOptions options;
    std::string error;  // one line naming the offending flag or value
};

// Arguments without the program name. Flags take their value as the next
// argument or after '='; a later flag of the same kind overrides an earlier.
// -h is --help, -V is --version, and "--" ends the options.
ParseResult parseArguments(const std::vector<std::string>& args);

// -1 when the text names no test / no size.
int testIndexFromText(const std::string& text);
int sizeIndexFromText(const std::string& text);
