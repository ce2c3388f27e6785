// The process-level frame: one object derived from Application, built during
// static initialisation; WinMain (winui_main) calls run(), which calls the
// virtual startInstance().
#pragma once

#include <windows.h>

#include <string>

namespace winui {

class Window;

class Application {
public:
    Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    virtual ~Application();

    // The one application object, or null (test programs have none).
    static Application* current();

    // Initialises the common controls, then startInstance(); when that returns
    // true, a message loop until WM_QUIT. Returns the process exit code.
    int run(HINSTANCE instance);

    // The module's file name without its extension.
    std::string name() const;

    // The owner that dialogs without a parent get; not owned.
    void setMainWindow(Window* window) { mainWindow = window; }
    HWND mainWindowHandle() const;

protected:
    // False ends the application at once, without a message loop.
    virtual bool startInstance() = 0;

private:
    Window* mainWindow = nullptr;
};

// The module the program's resources come from.
HINSTANCE instanceHandle();

// The executable's file name without directory and extension ("Quillory").
std::string moduleName();

// Registers the common control classes (tooltips among them); cheap to repeat.
bool initCommonControls();

}  // namespace winui
