/*
 * Shows a system message box; without a given owner it takes the application's main window, if
 * that exists.
 */
#include "winui/message_box.h"

#include "winui/application.h"

namespace winui {

int messageBox(HWND owner, const std::string& text, UINT type) {
    if (owner == nullptr) {
        if (Application* app = Application::current()) owner = app->mainWindowHandle();
    }
    return MessageBoxA(owner, text.c_str(), moduleName().c_str(), type);
}

}  // namespace winui
