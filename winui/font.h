// An owned font: deleted with the object.
#pragma once

#include <windows.h>

namespace winui {

class Font {
public:
    Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    Font(Font&& other) noexcept;
    Font& operator=(Font&& other) noexcept;
    ~Font();

    bool createIndirect(const LOGFONTA& description);
    void reset();

    HFONT handle() const { return font; }
    explicit operator bool() const { return font != nullptr; }

    // The description of any font; false when it cannot be read.
    static bool describe(HFONT source, LOGFONTA& description);

private:
    HFONT font = nullptr;
};

}  // namespace winui
