/*
 * Keeps the process-wide application object and module handle, and runs the main message loop. The
 * constructor registers the object that current() hands out; run() stores the instance and
 * prepares code page and common controls before startInstance(), so windows made there can rely on
 * both.
 */
#include "winui/application.h"

#include <commctrl.h>
#include <mbctype.h>

#include "winui/window.h"

namespace winui {

namespace {

Application* theApplication = nullptr;
HINSTANCE theInstance = nullptr;

}  // namespace

Application::Application() { theApplication = this; }

Application::~Application() {
    if (theApplication == this) theApplication = nullptr;
}

Application* Application::current() { return theApplication; }

int Application::run(HINSTANCE instance) {
    theInstance = instance;
    // The C runtime's multibyte functions follow the system's ANSI code page,
    // as the link's lead-byte test does.
    _setmbcp(_MB_CP_ANSI);
    initCommonControls();
    if (!startInstance()) return 0;
    MSG msg{};
    // GetMessageA gives 0 for WM_QUIT but -1 on failure; a plain truth test would go on looping on
    // -1.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}

std::string Application::name() const { return moduleName(); }

HWND Application::mainWindowHandle() const {
    return mainWindow != nullptr && mainWindow->exists() ? mainWindow->hwnd() : nullptr;
}

HINSTANCE instanceHandle() {
    return theInstance != nullptr ? theInstance : GetModuleHandleA(nullptr);
}

std::string moduleName() {
    char path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name(path, length < MAX_PATH ? length : MAX_PATH);
    const std::string::size_type slash = name.find_last_of("\\/:");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    // The directory is gone by now, so a dot in a folder name cannot be taken for the extension.
    // C:\tools.d\pad.v2.exe gives pad.v2, and a name that only begins with a dot stays whole.
    const std::string::size_type dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

bool initCommonControls() {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES;
    return InitCommonControlsEx(&controls) != FALSE;
}

}  // namespace winui
