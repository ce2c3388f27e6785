// A bound combo box; indexes are -1 (CB_ERR) when there is none.
#pragma once

#include <string>

#include "winui/control.h"

namespace winui {

class ComboBox : public Control {
public:
    // At `index`, whatever the list's sorted style says; the new item's
    // index, or a negative error.
    int insertString(int index, const std::string& text) const;
    bool setCurrentSelection(int index) const;  // -1 clears it
};

}  // namespace winui
