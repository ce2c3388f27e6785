/*
 * Sends list messages to the bound combo box.
 */
#include "winui/combo_box.h"

namespace winui {

int ComboBox::insertString(int index, const std::string& text) const {
    return static_cast<int>(
        send(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str())));
}

bool ComboBox::setCurrentSelection(int index) const {
    const LRESULT result = send(CB_SETCURSEL, static_cast<WPARAM>(index));
    // CB_SETCURSEL answers CB_ERR even when -1 clears the selection as asked, so a negative index
    // counts as success.
    return index < 0 || result != CB_ERR;
}

}  // namespace winui
