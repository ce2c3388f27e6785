/*
 * Asks `isatty` about standard error; redirected to a file, it is false.
 */
#include <unistd.h>

#include "console/sweep_progress.h"

bool stderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }
