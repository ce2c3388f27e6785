// A bound button: push button, check box.
#pragma once

#include "winui/control.h"

namespace winui {

class Button : public Control {
public:
    bool checked() const { return send(BM_GETCHECK) == BST_CHECKED; }
    void setChecked(bool on) const { send(BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED); }
};

}  // namespace winui
