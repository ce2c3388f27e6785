// The process frame: shows the main dialog modally once, then lets the
// process end.
#pragma once

#include "winui/application.h"

// Has no command table of its own: the program issues no command that the
// application would answer.
class BenchApplication : public winui::Application {
protected:
    bool startInstance() override;
};
