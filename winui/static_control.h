// A bound static-text control.
#pragma once

#include "winui/control.h"

namespace winui {

class Static : public Control {
public:
    HICON setIcon(HICON icon) const {
        return reinterpret_cast<HICON>(send(STM_SETICON, reinterpret_cast<WPARAM>(icon)));
    }
};

}  // namespace winui
