// The whole tool behind main(): reads the arguments, measures, prints, and
// gives the exit code. The machine and the output come in from outside so
// that tests can run it on a fake clock.
#pragma once

#include <string>
#include <vector>

#include "console/cli_options.h"
#include "console/console_output.h"
#include "engine/worker_environment.h"

// args without the program name.
int consoleMain(const std::vector<std::string>& args, WorkerEnvironment& env, ConsoleOutput& output,
                const std::string& programName);

// A parsed measuring run (Measure or MeasureAll).
int runMeasurement(const CliOptions& options, WorkerEnvironment& env, ConsoleOutput& output,
                   const std::string& programName);
