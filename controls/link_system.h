// The outside world a link reaches when it is clicked: the shell, the
// registry, WinExec, the beep and the message box. The real one calls the
// Win32 API; tests hand the label a fake.
#pragma once

#include <windows.h>

#include <string>

class LinkSystem {
public:
    virtual ~LinkSystem() = default;

    // ShellExecuteA without owner, parameters or directory; its result as int.
    virtual int shellExecute(const std::string& verb, const std::string& file, int showCommand) = 0;
    // RegOpenKeyExA on HKEY_CLASSES_ROOT with KEY_QUERY_VALUE.
    virtual LONG openClassesKey(const std::string& subkey, HKEY& key) = 0;
    // RegQueryValueA of the key's default value; `size` in, bytes written out.
    virtual LONG queryDefaultValue(HKEY key, char* buffer, LONG& size) = 0;
    virtual void closeKey(HKEY key) = 0;
    virtual UINT winExec(const std::string& command, int showCommand) = 0;
    virtual void messageBeep(UINT type) = 0;
    // The program's message box, captioned with the module's name.
    virtual int messageBox(const std::string& text, UINT type) = 0;
};

// The Win32 implementation, shared by every label.
LinkSystem& systemLinkSystem();
