// Opening a web address in the user's browser: the shell's "open" first, then
// the command the registry associates with web pages; a failure explained.
// Everything outside goes through a LinkSystem, so tests hand it a fake.
#pragma once

#include <windows.h>

#include <string>

#include "controls/handler_command.h"
#include "controls/link_system.h"

static_assert(LINK_COMMAND_CAPACITY == 2 * MAX_PATH, "the fallback's buffer is twice MAX_PATH");

// A result above 32 is success, as ShellExecuteA and WinExec count it.
int openLink(LinkSystem& system, const std::string& url, int showCommand);

// 0, with the key's default value in `out`; otherwise the registry's error
// and `out` unchanged.
LONG readClassesKey(LinkSystem& system, const std::string& subkey, std::string& out);

// "Unable to open hyperlink:" and the text for a ShellExecuteA / WinExec code.
std::string openErrorMessage(int code);
