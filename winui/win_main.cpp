// The GUI entry: hands the process to the one application object.
#include "winui/application.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/,
                   int /*show*/) {
    winui::Application* app = winui::Application::current();
    return app != nullptr ? app->run(instance) : 1;
}
