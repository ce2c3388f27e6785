#include "winui/combo_box.h"

#include <vector>

namespace winui {

int ComboBox::addString(const std::string& text) const {
    return static_cast<int>(send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

int ComboBox::count() const { return static_cast<int>(send(CB_GETCOUNT)); }

int ComboBox::currentSelection() const { return static_cast<int>(send(CB_GETCURSEL)); }

bool ComboBox::setCurrentSelection(int index) const {
    const LRESULT result = send(CB_SETCURSEL, static_cast<WPARAM>(index));
    return index < 0 || result != CB_ERR;
}

std::string ComboBox::itemText(int index) const {
    const LRESULT length = send(CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
    if (length == CB_ERR || length <= 0) return {};
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    const LRESULT copied =
        send(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
    if (copied == CB_ERR || copied <= 0) return {};
    return std::string(buffer.data(), static_cast<size_t>(copied));
}

int ComboBox::findExact(const std::string& text) const {
    return static_cast<int>(
        send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str())));
}

void ComboBox::resetContent() const { send(CB_RESETCONTENT); }

}  // namespace winui
