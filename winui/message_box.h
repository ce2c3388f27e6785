// The program's message box: its caption is the module's name.
#pragma once

#include <windows.h>

#include <string>

namespace winui {

int messageBox(HWND owner, const std::string& text, UINT type = MB_OK);

}  // namespace winui
