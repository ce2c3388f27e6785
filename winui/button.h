// A bound button: push button, check box. The binding is all the program
// needs; the worker reads the Pause box through its window handle.
#pragma once

#include "winui/control.h"

namespace winui {

class Button : public Control {};

}  // namespace winui
