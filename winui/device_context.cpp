/*
 * Measures a string with the font currently selected into the DC, in logical units.
 */
#include "winui/device_context.h"

namespace winui {

bool DeviceContext::textExtent(const std::string& text, SIZE& size) const {
    size = SIZE{0, 0};
    if (dc == nullptr) return false;
    return GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size) != FALSE;
}

}  // namespace winui
