// A bound combo box; indexes are -1 (CB_ERR) when there is none.
#pragma once

#include "winui/control.h"

#include <string>

namespace winui {

class ComboBox : public Control {
public:
    int addString(const std::string& text) const;  // index, or a negative error
    int count() const;
    int currentSelection() const;
    bool setCurrentSelection(int index) const;  // -1 clears it
    std::string itemText(int index) const;      // empty for a bad index
    int findExact(const std::string& text) const;
    void resetContent() const;
};

}  // namespace winui
