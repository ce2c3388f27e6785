#include <windows.h>

#include "console/sweep/sweep_progress.h"

bool stderrIsTerminal() {
    // A console handle answers GetConsoleMode; a file or a pipe does not.
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}
