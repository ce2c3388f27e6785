/*
 * Standard error counts as a terminal only when `isatty` returns 1.
 */
#include <unistd.h>

#include "console/sweep/sweep_progress.h"

bool stderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }
