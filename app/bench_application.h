// The process frame: shows the main dialog modally once, then lets the
// process end.
#pragma once

#include "winui/application.h"

// No command table: its one entry would route the standard Help command to a
// help file, and this program has none and never issues that command.
class BenchApplication : public winui::Application {
protected:
    bool startInstance() override;
};
