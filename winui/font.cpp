/*
 * Owns at most one GDI font. Creating or move-assigning first deletes the font held, and a move
 * empties the source, so each handle is deleted once.
 */
#include "winui/font.h"

#include <utility>

namespace winui {

Font::Font(Font&& other) noexcept : font(std::exchange(other.font, nullptr)) {}

Font& Font::operator=(Font&& other) noexcept {
    if (this != &other) {
        reset();
        font = std::exchange(other.font, nullptr);
    }
    return *this;
}

Font::~Font() { reset(); }

bool Font::createIndirect(const LOGFONTA& description) {
    reset();
    font = CreateFontIndirectA(&description);
    return font != nullptr;
}

void Font::reset() {
    if (font != nullptr) DeleteObject(font);
    font = nullptr;
}

bool Font::describe(HFONT source, LOGFONTA& description) {
    // GetObjectA returns the bytes it wrote; anything short of the whole structure counts as
    // failure.
    return source != nullptr && GetObjectA(source, sizeof(description), &description) ==
                                    static_cast<int>(sizeof(description));
}

}  // namespace winui
