// Opening a web address in the user's browser: the shell's "open" first, then
// the command the registry associates with web pages; a failure explained.
// Everything outside goes through a LinkSystem, so tests hand it a fake.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "controls/link_system.h"

// The fallback's command buffer, twice MAX_PATH including its terminator.
constexpr std::size_t LINK_COMMAND_CAPACITY = 2 * MAX_PATH;

// A result above 32 is success, as ShellExecuteA and WinExec count it.
int openLink(LinkSystem& system, const std::string& url, int showCommand);

// 0, with the key's default value in `out`; otherwise the registry's error
// and `out` unchanged.
LONG readClassesKey(LinkSystem& system, const std::string& subkey, std::string& out);

// "Unable to open hyperlink:" and the text for a ShellExecuteA / WinExec code.
std::string openErrorMessage(int code);
