// Terminal entry point: the measurement loop on this thread, Ctrl+C through runFlag.
#include <string>
#include <vector>

#include "console/console_output.h"
#include "console/console_run.h"
#include "console/interrupt.h"

#ifndef QUILLORY_PROGRAM
#define QUILLORY_PROGRAM "quillory"
#endif

int main(int argc, char** argv) {
    StdioOutput output;
    if (!installInterruptHandler()) output.err(QUILLORY_PROGRAM ": Ctrl+C cannot be caught here");
    const std::vector<std::string> args(argv + 1, argv + argc);
    SystemEnvironment env;
    return consoleMain(args, env, output, QUILLORY_PROGRAM);
}
