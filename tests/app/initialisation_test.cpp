// The main dialog's initialisation, opened from the real template and read
// back from a second thread as another program would see it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/site.h"
#include "engine/catalogue.h"
#include "res/resource.h"
#include "tests/app/app_fixture.h"

namespace {

// CB_GETLBTEXT carries no buffer size, so an entry must fit 127 characters and its terminator. The
// array starts zeroed, so an index the list does not have gives an empty string rather than stack
// contents.
std::string comboItem(HWND combo, int index) {
    char text[128] = {};
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

// Each message waits until the dialog's thread has answered it. A failed count comes back as
// CB_ERR, which is -1, so the loop does not run and the result is empty.
std::vector<std::string> comboItems(HWND combo) {
    std::vector<std::string> items;
    const int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) items.push_back(comboItem(combo, i));
    return items;
}

// The text's extent in the font the control really draws with.
SIZE extentIn(HWND control, const std::string& text) {
    // A fresh device context holds the system font, not the control's own. Measured without the
    // selection below, the widths would belong to another font.
    HDC dc = GetDC(control);
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    // Measures the text as one unbroken line. The control's own wrapping plays no part, so a width
    // above the client width means that it would wrap.
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    // The old font goes back before the release, so that the context is not returned with the
    // control's font still selected.
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return extent;
}

// The expected lists are built from the same catalogue arrays by index, so a missing, extra or
// swapped entry fails the comparison. Order matters because the default is checked as a bare index
// into it.
TEST(BenchDialog, InitialisationFillsListsInCatalogueOrderAndSelectsDefaults) {
    BenchDialog dialog(nullptr, usEnglish);
    runDialog(dialog, [](HWND window) {
        HWND sizes = GetDlgItem(window, IDC_SIZE_COMBO);
        HWND tests = GetDlgItem(window, IDC_TEST_COMBO);
        std::vector<std::string> sizeTexts;
        for (const SizeChoice& size : SIZE_CHOICES) sizeTexts.emplace_back(size.text);
        std::vector<std::string> testTexts;
        for (const TestKind& kind : TEST_KINDS) testTexts.emplace_back(kind.text);
        EXPECT_EQ(comboItems(sizes), sizeTexts);
        EXPECT_EQ(comboItems(tests), testTexts);
        EXPECT_EQ(SendMessageA(sizes, CB_GETCURSEL, 0, 0), DEFAULT_SIZE_INDEX);
        EXPECT_EQ(SendMessageA(tests, CB_GETCURSEL, 0, 0), DEFAULT_TEST_INDEX);
        // For a drop-down list the window text is the selected entry, so this ties the selected
        // index to the text shown.
        EXPECT_EQ(windowText(sizes), SIZE_CHOICES[DEFAULT_SIZE_INDEX].text);
        // The label has to follow the selected test, through the same function that gives the
        // expected text here.
        EXPECT_EQ(itemText(window, IDC_TEST_LABEL),
                  testLabelFor(TEST_KINDS[DEFAULT_TEST_INDEX].text));
    });
}

TEST(BenchDialog, InitialisationSetsTitleLinkIconsAndMenuEntry) {
    BenchDialog dialog(nullptr, usEnglish);
    // Taken before the dialog runs: the callback is executed on the second thread, where the same
    // call would give that thread's id and not the one that owns the tool tip.
    const DWORD ui = GetCurrentThreadId();
    runDialog(dialog, [&](HWND window) {
        EXPECT_EQ(wideWindowText(window), L"Calvora_x32");

        HWND link = GetDlgItem(window, IDC_LINK);
        EXPECT_EQ(windowText(link), "... www.calvora.com");
        EXPECT_EQ(toolTipText(ui, link, LINK_TOOL_ID), "https://www.calvora.com/quillory/");

        // LoadIcon returns a shared handle, the same one for repeated loads of a resource. That is
        // why plain handle equality can show which icon the window was given, and why nothing is
        // destroyed afterwards.
        HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_APP));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(window, WM_GETICON, ICON_BIG, 0)), icon);
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(window, WM_GETICON, ICON_SMALL, 0)), icon);
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(window, WM_QUERYDRAGICON, 0, 0)), icon);

        // FALSE asks for the window's own copy of the system menu, the one that the dialog has
        // added its entry to.
        HMENU menu = GetSystemMenu(window, FALSE);
        ASSERT_NE(menu, nullptr);
        const int count = GetMenuItemCount(menu);
        // Keeps both positions below valid, and also stops on the -1 of a failed count. With nine
        // entries, for example, the separator is expected at position 7 and the added entry at 8.
        ASSERT_GE(count, 2);
        EXPECT_TRUE(GetMenuState(menu, static_cast<UINT>(count - 2), MF_BYPOSITION) & MF_SEPARATOR);
        EXPECT_EQ(GetMenuItemID(menu, count - 1), static_cast<UINT>(IDM_INFO));
        // Read as wide text, so the umlaut compares equal whatever the system code page is.
        wchar_t entry[64] = {};
        GetMenuStringW(menu, static_cast<UINT>(count - 1), entry, 64, MF_BYPOSITION);
        EXPECT_EQ(std::wstring(entry), L"Inf&o \u00fcber Quillory...");

        // The template creates this default button without WS_VISIBLE; the check makes sure that
        // initialisation has not shown it.
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, IDOK)));
    });
}

// The widest line a real machine shows, in each grouping: the control wraps
// what does not fit onto a second line it has no room for, and the cycle
// number is the first to go. Needs the system's dialog fonts (under Wine,
// its fonts package); a substitute font is too wide.
TEST(BenchDialog, ResultLineHoldsTheLongestLineInTheDialogsFont) {
    BenchDialog dialog(nullptr, usEnglish);
    runDialog(dialog, [](HWND window) {
        HWND result = GetDlgItem(window, IDC_RESULT);
        RECT client{};
        GetClientRect(result, &client);
        // The three lines differ only in the thousands separator: comma, full stop, and byte 0x92,
        // the apostrophe of code page 1252. The last literal is split because a hex escape takes
        // in all hex digits after it, so \x92999 would be read as one character.
        for (const char* line :
             {"99.99 GB / sec. (99,999,999,999 Byte / sec. )  / measuring loop:99999",
              "99.99 GB / sec. (99.999.999.999 Byte / sec. )  / measuring loop:99999",
              "99.99 GB / sec. (99\x92"
              "999\x92"
              "999\x92"
              "999 Byte / sec. )  / measuring loop:99999"}) {
            const SIZE extent = extentIn(result, line);
            // A client rectangle starts at 0, 0, so its right and bottom are the width and height
            // available.
            EXPECT_LE(extent.cx, client.right) << line;
            EXPECT_LE(extent.cy, client.bottom) << line;
        }
    });
}

TEST(CreditText, EndsWithDeForAnyGermanAndComForEveryoneElse) {
    const struct {
        LANGID language;
        const char* ending;
    } cases[] = {
        {MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), "de"},
        {MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN_SWISS), "de"},
        {MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN_AUSTRIAN), "de"},
        {MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN_LIECHTENSTEIN), "de"},
        {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), "com"},
        {MAKELANGID(LANG_DUTCH, SUBLANG_DUTCH), "com"},
        {MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH_SWISS), "com"},
        {0x0107, "com"},  // primary language 0x107: only the low ten bits count
        {0, "com"},
    };
    // Swiss German is 0x0807: its low ten bits are 7, the primary language German, and the
    // sublanguage above them must not matter. A test of the low byte alone would also take 0x0107
    // for German.
    for (const auto& c : cases) {
        const std::string text = creditText(c.language);
        EXPECT_EQ(text, std::string("by Calvora, www.calvora.") + c.ending)
            << std::hex << c.language;
    }
}

// The language comes in through the seam; the line must also fit its
// right-aligned control, which wraps (and so hides) what does not.
struct CreditCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in the suite.
    const char* name;
    BenchDialog::LanguageSource language;
    const char* line;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CreditCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const CreditCase& c, std::ostream* out) { *out << c.name; }

class CreditLine : public ::testing::TestWithParam<CreditCase> {};

// The text is compared first and then measured as the control holds it, in its own font. Only the
// width is checked, since wrapping is what would hide part of the line.
TEST_P(CreditLine, FollowsTheUserLanguageAndFitsItsControl) {
    BenchDialog dialog(nullptr, GetParam().language);
    runDialog(dialog, [&](HWND window) {
        HWND credit = GetDlgItem(window, IDC_CREDIT);
        EXPECT_EQ(windowText(credit), GetParam().line);

        const std::string text = windowText(credit);
        const SIZE extent = extentIn(credit, text);
        RECT client{};
        GetClientRect(credit, &client);
        EXPECT_LE(extent.cx, client.right) << text;
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, CreditLine,
                         ::testing::Values(CreditCase{"SwissGermanEndsWithDe", &swissGerman,
                                                      "by Calvora, www.calvora.de"},
                                           CreditCase{"UsEnglishEndsWithCom", &usEnglish,
                                                      "by Calvora, www.calvora.com"}),
                         [](const ::testing::TestParamInfo<CreditCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
