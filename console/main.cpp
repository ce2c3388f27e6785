// Terminal entry point: the measurement on this thread and its team, stop
// requests through the terminal's own tokens.
#include <string>
#include <vector>

#include "console/sys/console_output.h"
#include "console/run/console_run.h"
#include "console/sys/interrupt.h"
#include "console/sys/program_arguments.h"
#include "engine/platform/memory_limit.h"
#include "engine/team_machine.h"
#include "engine/platform/pages.h"

#ifndef QUILLORY_PROGRAM
#define QUILLORY_PROGRAM "quillory"
#endif

namespace {

// Wraps the team machine's clock in a plain function that `fineClockNs` can be set to.
std::uint64_t steadyNs() { return systemTeamMachine().nowNs(); }

}  // namespace

int main(int argc, char** argv) {
    StdioOutput output;
    // A refused handler is reported but does not end the run; arguments that cannot be read,
    // below, do end it, with EXIT_USAGE.
    if (!installInterruptHandler()) output.err(QUILLORY_PROGRAM ": Ctrl+C cannot be caught here");
    std::vector<std::string> args;
    if (!programArguments(argc, argv, args)) {
        output.err(QUILLORY_PROGRAM ": the command line cannot be read");
        return EXIT_USAGE;
    }
    // The context holds a reference to `output`, not a copy, so `output` must outlive it. The
    // assignments below complete the context before consoleMain gets it.
    ToolContext context{systemEnvironment(), output, QUILLORY_PROGRAM, machineFacts(), true};
    context.machineLoad = machineLoad;
    context.availableMemory = memoryRoom;
    context.fineClockNs = steadyNs;
    context.hugePages = readyHugePages;
    return consoleMain(args, context);
}
