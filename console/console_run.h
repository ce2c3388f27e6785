// The whole tool behind main(): reads the arguments, measures, prints, and
// gives the exit code. The machine, the output and the machine's facts come
// in from outside so that tests can run it on a fake clock.
#pragma once

#include <string>
#include <vector>

#include "console/cli_options.h"
#include "console/console_output.h"
#include "console/machine_facts.h"
#include "engine/worker_environment.h"

struct ToolContext {
    WorkerEnvironment& env;
    ConsoleOutput& output;
    std::string programName;
    MachineFacts facts;
    // Whether the machine's blocks are real memory of the size asked for, so
    // that each selection's destination can be checked after its last cycle.
    bool checkResults = true;
};

// args without the program name.
int consoleMain(const std::vector<std::string>& args, ToolContext& context);

// A parsed measuring run (Measure or MeasureAll).
int runMeasurement(const CliOptions& options, ToolContext& context);
