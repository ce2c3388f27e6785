/*
 * Forwards each LinkSystem call to the matching Win32 function, or to the program's own message
 * box, and hands out one shared instance. It holds no state, and results go back as the API gives
 * them, so judging success is left to the caller.
 */
#include "controls/link_system.h"

#include <shellapi.h>

#include "winui/message_box.h"

namespace {

class Win32LinkSystem : public LinkSystem {
public:
    int shellExecute(const std::string& verb, const std::string& file, int showCommand) override {
        HINSTANCE result =
            ShellExecuteA(nullptr, verb.c_str(), file.c_str(), nullptr, nullptr, showCommand);
        // The HINSTANCE is a number in disguise. It goes through INT_PTR because a pointer cannot
        // be cast straight to a narrower int in a 64-bit build.
        return static_cast<int>(reinterpret_cast<INT_PTR>(result));
    }

    LONG openClassesKey(const std::string& subkey, HKEY& key) override {
        return RegOpenKeyExA(HKEY_CLASSES_ROOT, subkey.c_str(), 0, KEY_QUERY_VALUE, &key);
    }

    LONG queryDefaultValue(HKEY key, char* buffer, LONG& size) override {
        return RegQueryValueA(key, nullptr, buffer, &size);
    }

    void closeKey(HKEY key) override { RegCloseKey(key); }

    UINT winExec(const std::string& command, int showCommand) override {
        return WinExec(command.c_str(), static_cast<UINT>(showCommand));
    }

    void messageBeep(UINT type) override { MessageBeep(type); }

    int messageBox(const std::string& text, UINT type) override {
        return winui::messageBox(nullptr, text, type);
    }
};

}  // namespace

LinkSystem& systemLinkSystem() {
    // Built on the first call and kept until the program exits, so labels can hold a reference to
    // it.
    static Win32LinkSystem system;
    return system;
}
