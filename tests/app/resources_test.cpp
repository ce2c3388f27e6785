// The resources as the program sees them at run time: what the resource
// compiler made of the script, not what the script says.
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/app/dialog_template.h"
#include "tests/common/windows_wait.h"
#include "version.h"

namespace {

// A null name means the executable of the running process, so the tests read the resources linked
// into the test program itself.
HMODULE self() { return GetModuleHandleA(nullptr); }

TEST(Resources, MenuTextKeepsItsUmlautAsCodePage1252) {
    wchar_t wide[64] = {};
    // LoadString returns the number of characters copied, and 0 when the string is missing.
    ASSERT_GT(LoadStringW(self(), IDS_INFO_MENU, wide, 64), 0);
    EXPECT_EQ(std::wstring(wide), L"Inf&o \u00fcber Quillory...");

    // The narrow call converts to the system code page. Only under 1252 is the umlaut sure to
    // arrive as the single byte 0xFC, so other systems skip this half.
    if (GetACP() == 1252) {
        char ansi[64] = {};
        ASSERT_GT(LoadStringA(self(), IDS_INFO_MENU, ansi, sizeof ansi), 0);
        // The literal is split after \xfc because the b and e that follow are hex digits and would
        // be drawn into the escape.
        EXPECT_EQ(std::string(ansi),
                  "Inf&o \xfc"
                  "ber Quillory...");
    }
}

// LoadString chooses a language by itself and so cannot show which one a string was stored under.
// The block is therefore looked up with the language given.
TEST(Resources, StringsAreGerman) {
    const WORD german = MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN);
    // Strings live in blocks of 16: block 101 / 16 + 1.
    EXPECT_NE(FindResourceExA(self(), RT_STRING, MAKEINTRESOURCEA(IDS_INFO_MENU / 16 + 1), german),
              nullptr);
}

#pragma pack(push, 2)
// An entry of the icon group as stored in the resource, 14 bytes long. With default alignment the
// compiler would pad the structure to 16 for its DWORD, and the second entry would be read two
// bytes too far on.
struct IconDirEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST(Resources, IconHasA32AndA16ImageOf256Colours) {
    HRSRC group = FindResourceA(self(), MAKEINTRESOURCEA(IDI_APP), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    // The pointer leads into the loaded module, so there is nothing to free. The data begins with
    // three words: reserved, type and number of images.
    const auto* dir = static_cast<const WORD*>(LockResource(LoadResource(self(), group)));
    ASSERT_NE(dir, nullptr);
    // Ends the test on any other count, so the reads of entries 0 and 1 stay within the directory.
    ASSERT_EQ(dir[2], 2);
    // Skips the three header words, which puts the first entry at byte 6.
    const auto* entries = reinterpret_cast<const IconDirEntry*>(dir + 3);
    EXPECT_EQ(entries[0].width, 32);
    EXPECT_EQ(entries[1].width, 16);
    for (int i = 0; i < 2; ++i) {
        // Eight bits a pixel give the 256 colours.
        EXPECT_EQ(entries[i].bitCount, 8) << i;
        EXPECT_EQ(entries[i].height, entries[i].width) << i;
    }
    EXPECT_NE(LoadIconA(self(), MAKEINTRESOURCEA(IDI_APP)), nullptr);
}

// Returns a marker in angle brackets for each step that can fail, so the caller's comparison
// prints where the lookup stopped instead of just an empty text.
std::string versionValue(const std::string& path, const char* name) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (size == 0) return "<no version record>";
    std::string block(size, '\0');
    if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data())) return "<unreadable>";
    void* value = nullptr;
    UINT length = 0;
    // The key names the string table by language and code page in hex: 0407 is German and 04B0 is
    // 1200, Unicode. It has to match the translation pair that the fixed-part test checks.
    const std::string key = std::string("\\StringFileInfo\\040704B0\\") + name;
    if (!VerQueryValueA(block.data(), key.c_str(), &value, &length)) return "<missing>";
    // The value points into the local block, so it is copied into a string before the block goes.
    // A length of 0 gives an empty string without reading through the pointer.
    return length ? std::string(static_cast<const char*>(value)) : std::string();
}

std::string modulePath() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

TEST(Resources, VersionRecordStrings) {
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"CompanyName", ""},
        {"FileDescription", "MFC-Anwendung Quillory"},
        {"FileVersion", "1, 0, 0, 1"},
        {"InternalName", "Quillory"},
        {"LegalCopyright", "Copyright (C) 2026 Calvora"},
        {"LegalTrademarks", ""},
        {"OriginalFilename", "Quillory.EXE"},
        {"ProductName", "Anwendung Quillory"},
        {"ProductVersion", "1, 0, 0, 1"},
    };
    const std::string path = modulePath();
    // The path is fetched once, but each lookup loads the version record afresh. The entry's name
    // is added to a failure because the values alone, some of them equal, would not tell the rows
    // apart.
    for (const auto& c : cases) EXPECT_EQ(versionValue(path, c.name), c.value) << c.name;
}

TEST(Resources, VersionRecordFixedPartAndTranslation) {
    const std::string path = modulePath();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root block, a single backslash, is the binary VS_FIXEDFILEINFO. The pointer leads into
    // the block, which must outlive it.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
    // The mask says which flag bits are meaningful; with those bits valid, the 0 below states that
    // no debug, prerelease or similar flag is set.
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // Four bytes are exactly one pair of language and code page, so both words below may be read
    // and no second translation is listed.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0407);
    EXPECT_EQ(translation[1], 1200);
}

// The two dialog templates, control by control in tab order, as the
// dialog manager builds them. Positions are x, y, width, height in dialog
// units. Where a row departs from the dialog's first design it says why.
struct ControlRow {
    const wchar_t* className;
    const wchar_t* text;  // an icon's resource as "#id"
    // -1 marks controls the program does not address. Several share it, so the tests match
    // controls by position and not by id.
    int id;
    // The whole stored value: window style bits in the upper word, bits that depend on the
    // control's class in the lower.
    DWORD style;
    DWORD exStyle;
    RECT units;
    // Goes only into the failure trace and takes no part in any comparison; null when there is
    // nothing to explain.
    const char* deviation = nullptr;
};

struct DialogRow {
    const char* name;
    int id;
    // Also decides what the font fields can hold: a classic template stores only point size and
    // face, so weight, italic and charset are 0 in its row.
    bool extended;  // DIALOGEX
    LANGID language;
    DWORD style;
    DWORD exStyle;
    const wchar_t* caption;
    WORD pointSize;  // the font: size, weight, italic, character set, face
    WORD weight;
    BYTE italic;
    BYTE charset;
    const wchar_t* face;
    SIZE units;  // width and height in dialog units
    // Order is significant: row i is compared with item i of the template and with the i-th child
    // window.
    std::vector<ControlRow> controls;
};

void PrintTo(const DialogRow& row, std::ostream* out) { *out << row.name; }

// The rows below keep c_str() pointers into these two strings, so the strings must be defined
// before the tables, as initialisation runs in that order within a file, and must never be
// changed.
const std::wstring ICON = L"#" + std::to_wstring(IDI_APP);
// The empty wide literal in front turns the adjacent literal from the macro into a wide one as
// well.
const std::wstring VERSION_TEXT = L"" QUILLORY_INFO_VERSION_TEXT;

// clang-format off
const DialogRow MAIN_DIALOG = {
    "MainDialog", IDD_MAIN, true, MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN),
    0x90C800C0, 0x00040000, L"Quillory",
    10, 0, 0, 1, L"MS Sans Serif", {326, 83},
    {
        {L"Button", L"OK", IDOK, 0x40010001, 0, {207, 0, 50, 6}},
        {L"Button", L"ESC", IDCANCEL, 0x50010000, 0, {271, 14, 44, 14}},
        {L"Static", L"", IDC_RESULT, 0x50021000, 0, {81, 40, 204, 10},
         "204 units wide, not 182: 182 hold no line of 10 GB / sec. or more in MS Sans Serif "
         "10 (it wraps and hides the cycle number); the line reaches under the Pause box"},
        {L"Static", L"Fill Memory : ", IDC_TEST_LABEL, 0x50020002, 0, {9, 41, 67, 8}},
        {L"ComboBox", L"", IDC_SIZE_COMBO, 0x50210103, 0, {81, 14, 182, 85}},
        {L"Static", L"Test Memory Size : ", -1, 0x50020002, 0, {9, 15, 67, 8}},
        {L"Static", L"Test Memory : ", -1, 0x50020002, 0, {9, 27, 67, 8}},
        {L"ComboBox", L"", IDC_TEST_COMBO, 0x50210103, 0, {81, 26, 182, 85}},
        {L"Button", L"", -1, 0x50000007, 0, {6, 3, 314, 73}},
        {L"Button", L"Pause", IDC_PAUSE, 0x50010003, 0, {271, 30, 36, 10}},
        {L"Static", ICON.c_str(), -1, 0x50000003, 0, {296, 46, 20, 20}},
        {L"Static", L"Static", IDC_LINK, 0x50020000, 0, {10, 65, 126, 8}},
        {L"Static", L"by Calvora, www.calvora.com", IDC_CREDIT, 0x50020002, 0, {191, 65, 126, 8}},
    }};

// The classic counterpart of the main dialog, so the two rows together take the reader through
// both template formats.
const DialogRow INFO_DIALOG = {
    "InformationDialog", IDD_INFO, false, MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN),
    0x80C800C0, 0, L"Info \u00fcber Quillory",
    8, 0, 0, 0, L"MS Sans Serif", {235, 55},
    {
        {L"Static", ICON.c_str(), -1, 0x50000003, 0, {11, 17, 20, 20}},
        {L"Static", VERSION_TEXT.c_str(), -1, 0x50020080, 0, {40, 10, 119, 8}},
        {L"Static", L"Copyright (C) 2026 Calvora", -1, 0x50020000, 0, {40, 25, 119, 8}},
        {L"Button", L"OK", IDOK, 0x50030001, 0, {178, 7, 50, 14}},
    }};
// clang-format on

// What the dialog manager made of a template, taken as the dialog starts,
// before focus or activation change any default button.
struct CreatedControl {
    // Copies rather than handles, because the comparison happens after the dialog has been
    // destroyed. The icon handle is the exception and is only tested for null.
    std::wstring className, text;
    int id;
    DWORD style, exStyle;
    RECT pixels;    // in the dialog's client area
    RECT expected;  // the template's rectangle through MapDialogRect
    HICON icon;
};

struct CreatedDialog {
    DWORD style = 0, exStyle = 0;
    std::wstring caption;
    LOGFONTW font{};
    RECT client{}, expectedClient{};
    std::vector<CreatedControl> controls;
    // Must be set before the dialog is created: snapshotProc reads it during creation to work out
    // the expected rectangles.
    const DialogRow* row = nullptr;
};

// The tables hold width and height while MapDialogRect converts corners, so the sizes are first
// added to the origin: {207, 0, 50, 6} becomes 207, 0, 257, 6. It needs the live dialog, since the
// scale comes from that dialog's font.
RECT mapped(HWND dialog, const RECT& units) {
    RECT rect{units.left, units.top, units.left + units.right, units.top + units.bottom};
    MapDialogRect(dialog, &rect);
    return rect;
}

INT_PTR CALLBACK snapshotProc(HWND dialog, UINT msg, WPARAM, LPARAM lParam) {
    // Messages such as WM_SETFONT arrive earlier, and their lParam is not the pointer passed at
    // creation. Only here may it be used as a CreatedDialog.
    if (msg != WM_INITDIALOG) return FALSE;
    auto& out = *reinterpret_cast<CreatedDialog*>(lParam);
    out.style = static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE));
    out.exStyle = static_cast<DWORD>(GetWindowLongA(dialog, GWL_EXSTYLE));
    out.caption = wideWindowText(dialog);
    auto font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    // A null font means that the system font is in use; the structure then stays zeroed and the
    // check of the face name fails.
    if (font) GetObjectW(font, sizeof out.font, &out.font);
    GetClientRect(dialog, &out.client);
    out.expectedClient = mapped(dialog, {0, 0, out.row->units.cx, out.row->units.cy});
    std::size_t index = 0;
    // The controls are created in template order and linked as siblings in that order, so walking
    // from the first child gives the same sequence as the table.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        CreatedControl c{};
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        c.className = name;
        c.text = wideWindowText(child);
        // An id stored in 16 bits as 0xFFFF would read as 65535; the cast through short makes it
        // -1 again, as the table has it.
        c.id = static_cast<short>(GetDlgCtrlID(child));
        c.style = static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE));
        c.exStyle = static_cast<DWORD>(GetWindowLongA(child, GWL_EXSTYLE));
        GetWindowRect(child, &c.pixels);
        // GetWindowRect answers in screen coordinates. The rectangle is passed as two points, its
        // corners, to bring both into the dialog's client area.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&c.pixels), 2);
        // A child beyond the table's end keeps a zero rectangle here; the test reports the
        // differing count before it compares any control.
        if (index < out.row->controls.size())
            c.expected = mapped(dialog, out.row->controls[index].units);
        c.icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
        out.controls.push_back(c);
        ++index;
    }
    // FALSE tells the dialog manager that it need not set the default focus.
    return FALSE;
}

// For failure messages only: characters from 0x80 up turn into a question mark, while the
// comparisons themselves use the wide text.
std::string narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Window class names are compared as the system compares them.
bool sameClass(const std::wstring& a, const std::wstring& b) {
    // Case is ignored, so "Button" and "BUTTON" are the same class, and the invariant locale keeps
    // the answer independent of the user's settings. The -1 lengths mean null-terminated strings.
    return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) ==
           CSTR_EQUAL;
}

class DialogTemplates : public testing::TestWithParam<DialogRow> {};

// Checks each table twice: against the bytes of the resource, and against the windows made from
// it. A failure in the first half points at the script or its compilation, one in the second alone
// at what the system does with it.
TEST_P(DialogTemplates, EveryControlAsTheTableGivesIt) {
    const DialogRow& row = GetParam();

    // The resource, as the resource compiler wrote it.
    DialogTemplate read;
    ASSERT_TRUE(readDialogTemplate(self(), row.id, row.language, read))
        << "no readable template in language " << std::hex << row.language;
    EXPECT_EQ(read.extended, row.extended);
    EXPECT_EQ(read.style, row.style) << std::hex << read.style;
    EXPECT_EQ(read.exStyle, row.exStyle) << std::hex << read.exStyle;
    EXPECT_EQ(read.caption, row.caption);
    EXPECT_EQ(read.pointSize, row.pointSize);
    EXPECT_EQ(read.weight, row.weight);
    EXPECT_EQ(read.italic, row.italic);
    EXPECT_EQ(read.charset, row.charset);
    EXPECT_EQ(read.face, row.face);
    // The units rectangles hold the width in right and the height in bottom.
    EXPECT_EQ(read.units.right, row.units.cx);
    EXPECT_EQ(read.units.bottom, row.units.cy);
    // Stops on a different count, because the loop indexes both lists with the same i.
    ASSERT_EQ(read.items.size(), row.controls.size());
    for (std::size_t i = 0; i < row.controls.size(); ++i) {
        const ControlRow& want = row.controls[i];
        const TemplateItem& got = read.items[i];
        // Adds the control's index and text to any failure in this round, since many rows share
        // values such as the id -1.
        SCOPED_TRACE(testing::Message()
                     << "template control " << i << " \"" << narrow(want.text) << "\""
                     << (want.deviation ? " (" : "") << (want.deviation ? want.deviation : "")
                     << (want.deviation ? ")" : ""));
        EXPECT_TRUE(sameClass(got.className, want.className)) << narrow(got.className);
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(got.style, want.style) << std::hex << got.style;
        EXPECT_EQ(got.exStyle, want.exStyle) << std::hex << got.exStyle;
        EXPECT_EQ(got.units.left, want.units.left);
        EXPECT_EQ(got.units.top, want.units.top);
        EXPECT_EQ(got.units.right, want.units.right);
        EXPECT_EQ(got.units.bottom, want.units.bottom);
    }

    // The windows the dialog manager creates from it.
    CreatedDialog made;
    made.row = &row;
    // A modeless dialog, so the call returns as soon as WM_INITDIALOG has been handled and no
    // message loop is needed. By then snapshotProc has filled the structure.
    HWND dialog = CreateDialogParamA(self(), MAKEINTRESOURCEA(row.id), nullptr, snapshotProc,
                                     reinterpret_cast<LPARAM>(&made));
    ASSERT_NE(dialog, nullptr);
    DestroyWindow(dialog);
    // Shown only once the dialog is up; the system adds its own two bits.
    EXPECT_EQ(made.style & ~(WS_CLIPSIBLINGS | DS_3DLOOK), row.style & ~WS_VISIBLE)
        << std::hex << made.style;
    // Only the requested bits are demanded, as the system may add extended styles of its own to a
    // dialog.
    EXPECT_EQ(made.exStyle & row.exStyle, row.exStyle) << std::hex << made.exStyle;
    EXPECT_EQ(made.caption, row.caption);
    // This is the face asked for, not the one drawn: a substituted font still carries the
    // requested name in its LOGFONT.
    EXPECT_EQ(std::wstring(made.font.lfFaceName), row.face);
    HDC screen = GetDC(nullptr);
    // A negative height asks for the character height without internal leading, in pixels. At 96
    // dots an inch, 10 points give 10 * 96 / 72, rounded to 13, so -13; 8 points give -11.
    EXPECT_EQ(made.font.lfHeight, -MulDiv(row.pointSize, GetDeviceCaps(screen, LOGPIXELSY), 72));
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(made.client.right, made.expectedClient.right);
    EXPECT_EQ(made.client.bottom, made.expectedClient.bottom);
    ASSERT_EQ(made.controls.size(), row.controls.size());
    for (std::size_t i = 0; i < row.controls.size(); ++i) {
        const ControlRow& want = row.controls[i];
        const CreatedControl& got = made.controls[i];
        SCOPED_TRACE(testing::Message()
                     << "created control " << i << " \"" << narrow(want.text) << '"');
        EXPECT_TRUE(sameClass(got.className, want.className)) << narrow(got.className);
        // Compares contents, not pointers, as ICON is a std::wstring. An icon control is judged by
        // having an icon, since its text in the table is only the resource's number.
        if (want.text == ICON)
            EXPECT_NE(got.icon, nullptr);
        else
            EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.id, want.id);
        // A combo box keeps its scroll bar style for its list.
        const bool combo = sameClass(want.className, L"ComboBox");
        // For the size list 0x50210103 is thus expected as 0x50010103.
        EXPECT_EQ(got.style, combo ? want.style & ~WS_VSCROLL : want.style)
            << std::hex << got.style;
        // Every control of a dialog is made without parent notifications,
        // and a sunken static carries the edge as an extended style.
        const DWORD edge =
            sameClass(want.className, L"Static") && (want.style & SS_SUNKEN) ? WS_EX_STATICEDGE : 0;
        // The result line, style 0x50021000, has SS_SUNKEN and so expects 0x00020004. The edge is
        // tied to the Static class because the same bit has another meaning elsewhere; on a button
        // it is BS_PUSHLIKE.
        EXPECT_EQ(got.exStyle, want.exStyle | WS_EX_NOPARENTNOTIFY | edge)
            << std::hex << got.exStyle;
        EXPECT_EQ(got.pixels.left, got.expected.left);
        EXPECT_EQ(got.pixels.top, got.expected.top);
        if (want.text == ICON) {
            // An icon static takes the size of its icon.
            EXPECT_EQ(got.pixels.right - got.pixels.left, GetSystemMetrics(SM_CXICON));
            EXPECT_EQ(got.pixels.bottom - got.pixels.top, GetSystemMetrics(SM_CYICON));
            // Skips the comparison of right and bottom, as the template's 20 by 20 units do not
            // set the size of an icon control.
            continue;
        }
        EXPECT_EQ(got.pixels.right, got.expected.right);
        // A combo box's template height is that of its list dropped down,
        // which the system keeps to itself until it drops; the template's
        // own height is checked above.
        if (!combo) {
            EXPECT_EQ(got.pixels.bottom, got.expected.bottom);
        }
    }
}

// The rows are copied into the suite, but their text pointers still lead to the strings at the top
// of the tables, which live until the program ends.
INSTANTIATE_TEST_SUITE_P(Both, DialogTemplates, testing::Values(MAIN_DIALOG, INFO_DIALOG),
                         [](const testing::TestParamInfo<DialogRow>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
