/*
 * Decodes a dialog resource in a given language into a DialogTemplate, for both the standard and
 * the extended layout. readDialogTemplate locates the resource and walks it with a Reader, whose
 * position moves on with every successful take: first the header, then the font, then the items.
 * The order of the reads is the format itself, so fields nobody keeps must still be read. A failed
 * read marks the Reader for good, and the result reports it at the end, when the output may
 * already be partly filled.
 */
#include "tests/app/dialog_template.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Reads the template's words in order; every read past the end fails.
class Reader {
public:
    Reader(const BYTE* data, DWORD size) : start(data), end(data + size), at(data) {}

    bool ok() const { return good; }

    template <typename T>
    T take() {
        T value{};
        if (end - at < static_cast<std::ptrdiff_t>(sizeof value)) {
            good = false;
            return value;
        }
        // Copied rather than cast, because a DWORD in the template may lie at an address not
        // aligned for it.
        std::memcpy(&value, at, sizeof value);
        at += sizeof value;
        return value;
    }

    std::wstring string() {
        std::wstring text;
        // A failed take returns 0, so a string without its terminator ends the loop as well.
        while (good) {
            const wchar_t c = static_cast<wchar_t>(take<WORD>());
            if (c == 0) break;
            text += c;
        }
        return text;
    }

    // A name or an ordinal: empty, 0xFFFF and a number, or a string.
    std::wstring nameOrOrdinal(bool isClass) {
        const WORD first = take<WORD>();
        if (first == 0) return L"";
        // 0xFFFF followed by 0x80 gives "Button" for a class and "#128" otherwise.
        if (first == 0xFFFF) {
            const WORD ordinal = take<WORD>();
            return isClass ? className(ordinal) : L"#" + std::to_wstring(ordinal);
        }
        // The word just read was the string's first character, so step back and read it again.
        at -= sizeof first;
        return string();
    }

    void alignTo4() {
        const auto offset = static_cast<std::uintptr_t>(at - start);
        // Counted from the template's start: offset 18 moves by 2 to 20. The outer % 4 turns a
        // step of 4 into 0, so offset 20 stays.
        at += (4 - offset % 4) % 4;
    }

    void skip(WORD bytes) {
        if (end - at < bytes) good = false;
        at += bytes;
    }

private:
    static std::wstring className(WORD ordinal) {
        switch (ordinal) {
        case 0x80: return L"Button";
        case 0x81: return L"Edit";
        case 0x82: return L"Static";
        case 0x83: return L"ListBox";
        case 0x84: return L"ScrollBar";
        case 0x85: return L"ComboBox";
        }
        return L"#" + std::to_wstring(ordinal);
    }

    const BYTE* start;
    const BYTE* end;
    const BYTE* at;
    bool good = true;
};

RECT takeUnits(Reader& in) {
    // The RECT carries x, y, width and height in dialog units, not right and bottom edges.
    // Separate declarations fix the order of the reads, which function arguments would not.
    const LONG x = in.take<short>(), y = in.take<short>();
    const LONG cx = in.take<short>(), cy = in.take<short>();
    return RECT{x, y, cx, cy};
}

}  // namespace

bool readDialogTemplate(HMODULE module, int id, LANGID language, DialogTemplate& out) {
    HRSRC found = FindResourceExA(module, RT_DIALOG, MAKEINTRESOURCEA(id), language);
    if (found == nullptr) return false;
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    if (data == nullptr) return false;
    Reader in(data, SizeofResource(module, found));

    out = DialogTemplate{};
    WORD count = 0;
    // Version 1 and the signature 0xFFFF mark the extended layout.
    if (in.take<WORD>() == 1 && in.take<WORD>() == 0xFFFF) {
        out.extended = true;
        in.take<DWORD>();  // help id
        out.exStyle = in.take<DWORD>();
        out.style = in.take<DWORD>();
    } else {
        in = Reader(data, SizeofResource(module, found));
        // The check above has consumed words, hence the fresh Reader. This layout has the style
        // before the extended style, the reverse of the other.
        out.style = in.take<DWORD>();
        out.exStyle = in.take<DWORD>();
    }
    count = in.take<WORD>();
    out.units = takeUnits(in);
    in.nameOrOrdinal(false);  // menu
    in.nameOrOrdinal(true);   // window class
    out.caption = in.string();
    if (out.style & (DS_SETFONT | DS_SHELLFONT)) {
        out.pointSize = in.take<WORD>();
        if (out.extended) {
            out.weight = in.take<WORD>();
            out.italic = in.take<BYTE>();
            out.charset = in.take<BYTE>();
        }
        out.face = in.string();
    }

    // Checking ok() stops a truncated template from adding empty items up to the stated count.
    for (WORD i = 0; i < count && in.ok(); ++i) {
        // Items start on a DWORD boundary, but the strings before them can end on any WORD.
        in.alignTo4();
        TemplateItem item;
        if (out.extended) {
            in.take<DWORD>();  // help id
            item.exStyle = in.take<DWORD>();
            item.style = in.take<DWORD>();
            item.units = takeUnits(in);
            // The id is 32 bits wide here, so 0xFFFFFFFF becomes -1, the same value the 16-bit
            // branch yields.
            item.id = static_cast<int>(in.take<DWORD>());
        } else {
            item.style = in.take<DWORD>();
            item.exStyle = in.take<DWORD>();
            item.units = takeUnits(in);
            item.id = static_cast<short>(in.take<WORD>());  // -1 is 0xFFFF here
        }
        item.className = in.nameOrOrdinal(true);
        item.text = in.nameOrOrdinal(false);
        in.skip(in.take<WORD>());  // creation data
        out.items.push_back(item);
    }
    return in.ok();
}
