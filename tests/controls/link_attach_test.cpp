/*
 * Binds labels to the statics of a test dialog and checks what attaching changes: the target is
 * taken from the control's text or written into an empty control, two fonts are made, the control
 * is shrunk to its text and a tooltip is registered. The construction tests need no window. The
 * others call attach first, because fonts, cursor and tooltip do not exist before it. Expected
 * sizes are measured separately with the underlined dialog font, so the label is not checked
 * against its own arithmetic. The last test follows ownership through the label's destruction.
 */
#include "tests/common/tool_info.h"
#include "tests/controls/link_fixture.h"

namespace {

TEST(LinkLabelConstruction, StartsWithTheDocumentedValues) {
    TestLink link;
    EXPECT_EQ(link.linkColour, 0x00EE0000u);
    EXPECT_EQ(link.visitedColour, 0x008B1A55u);
    EXPECT_EQ(link.hoverColour, 0x000000FFu);
    EXPECT_FALSE(link.hovering);
    EXPECT_FALSE(link.visited);
    EXPECT_EQ(link.underlineMode, -1);
    EXPECT_TRUE(link.fitEnabled);
    EXPECT_EQ(link.target, "");
    EXPECT_FALSE(link.underlineFont);
    EXPECT_FALSE(link.standardFont);
    EXPECT_EQ(link.linkCursor, nullptr);
    EXPECT_EQ(link.tooltip.hwnd(), nullptr);
    EXPECT_EQ(link.timerId, 100);
}

// With no window there is nothing to repaint or refit, yet the values must be kept: a target set
// this early is what a later attach writes into an empty control.
TEST(LinkLabelConstruction, SettersWithoutAWindowOnlyStore) {
    TestLink link;
    link.setTarget("http://a.example/");
    link.setVisited(true);
    link.setUnderlineMode(0);
    EXPECT_EQ(link.target, "http://a.example/");
    EXPECT_TRUE(link.visited);
    EXPECT_EQ(link.underlineMode, 0);
}

TEST_F(LinkTest, AttachTakesTheTargetFromTheTextAndCopiesTheFont) {
    TestLink link(fake);
    ASSERT_TRUE(link.attach(dialog.hwnd(), IDC_LEFT));

    // A static without SS_NOTIFY lets mouse messages pass to the window below and sends no
    // STN_CLICKED, so neither a hover nor a click would reach the label.
    EXPECT_NE(GetWindowLongA(item(IDC_LEFT), GWL_STYLE) & SS_NOTIFY, 0);
    EXPECT_EQ(link.target, "http://www.example.com/");
    EXPECT_EQ(link.text(), "http://www.example.com/");

    // The label's fonts are GDI objects of its own, so their handles differ from the dialog's font
    // and only the descriptions can be compared.
    LOGFONTA original{};
    LOGFONTA standard{};
    LOGFONTA underlined{};
    ASSERT_TRUE(winui::Font::describe(dialogFont, original));
    ASSERT_TRUE(winui::Font::describe(link.standardFont.handle(), standard));
    ASSERT_TRUE(winui::Font::describe(link.underlineFont.handle(), underlined));
    EXPECT_STREQ(standard.lfFaceName, original.lfFaceName);
    EXPECT_EQ(standard.lfHeight, original.lfHeight);
    EXPECT_EQ(standard.lfUnderline, original.lfUnderline);
    EXPECT_EQ(underlined.lfUnderline, 1);
    EXPECT_EQ(underlined.lfHeight, original.lfHeight);
    // Until it is first hovered the label keeps the font it had.
    EXPECT_EQ(currentFont(link), dialogFont);
    EXPECT_EQ(link.underlineMode, -1);
    EXPECT_NE(link.linkCursor, nullptr);
}

TEST_F(LinkTest, AttachGivesAnEmptyTextTheTarget) {
    TestLink link(fake);
    link.setTarget("http://preset.example/");
    ASSERT_TRUE(link.attach(dialog.hwnd(), IDC_EMPTY));
    EXPECT_EQ(link.text(), "http://preset.example/");
    // A client rectangle starts at 0, so its right edge is the width. It has to match the
    // underlined font's extent, not the plain one's.
    EXPECT_EQ(link.clientRect().right, underlinedExtent("http://preset.example/").cx);
}

TEST_F(LinkTest, EmptyTextAndTargetGiveAZeroWidthTextArea) {
    TestLink link(fake);
    ASSERT_TRUE(link.attach(dialog.hwnd(), IDC_EMPTY));
    EXPECT_EQ(link.text(), "");
    EXPECT_EQ(link.target, "");
    EXPECT_EQ(link.clientRect().right, 0);
}

// The horizontal value names what must stay put while the control shrinks: the left edge, the
// middle or the right edge. With centreImage the vertical middle stays too, otherwise the top edge
// does.
struct FitCase {
    const char* name;
    int id;
    enum { LEFT, CENTRE, RIGHT } horizontal;
    bool centreImage;
};

void PrintTo(const FitCase& c, std::ostream* out) { *out << c.name; }

class LinkFitTest : public LinkTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(LinkFitTest, SizesTheControlToItsTextKeepingItsAnchor) {
    const FitCase& fit = GetParam();
    const RECT before = itemRect(fit.id);
    RECT clientBefore{};
    GetClientRect(item(fit.id), &clientBefore);
    // Window size less client size is what the frame takes on both sides together: 104 outside and
    // 100 inside give 4. The fitted control must be the text plus this amount.
    const LONG borderX = (before.right - before.left) - clientBefore.right;
    const LONG borderY = (before.bottom - before.top) - clientBefore.bottom;

    TestLink link(fake);
    ASSERT_TRUE(link.attach(dialog.hwnd(), fit.id));
    const SIZE text = underlinedExtent(link.text());
    // An empty text would have nothing to fit and would make the size checks below meaningless.
    ASSERT_GT(text.cx, 0);
    const LONG wantedWidth = text.cx + borderX;
    const LONG wantedHeight = text.cy + borderY;
    const RECT after = itemRect(fit.id);

    switch (fit.horizontal) {
    case FitCase::LEFT:
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(after.right, before.left + wantedWidth);
        break;
    case FitCase::CENTRE: {
        // Both edges move in by the same whole number, so an odd difference leaves the control one
        // pixel wider than wanted: from 101 to a wanted 60 the inset is 41 / 2 = 20, and 61
        // remain.
        const LONG inset = ((before.right - before.left) - wantedWidth) / 2;
        EXPECT_EQ(after.left, before.left + inset);
        EXPECT_EQ(after.right, before.right - inset);
        break;
    }
    case FitCase::RIGHT:
        EXPECT_EQ(after.right, before.right);
        EXPECT_EQ(after.left, before.right - wantedWidth);
        break;
    }
    if (fit.centreImage) {
        // The same halving as for the width, applied to top and bottom, so an odd difference again
        // leaves one pixel extra.
        const LONG inset = ((before.bottom - before.top) - wantedHeight) / 2;
        EXPECT_NE(inset, 0);  // the template makes this case tall enough to show
        EXPECT_EQ(after.top, before.top + inset);
        EXPECT_EQ(after.bottom, before.bottom - inset);
    } else {
        EXPECT_EQ(after.top, before.top);
        EXPECT_EQ(after.bottom, before.top + wantedHeight);
    }
    // The border stays as it was.
    RECT clientAfter{};
    GetClientRect(item(fit.id), &clientAfter);
    EXPECT_EQ((after.right - after.left) - clientAfter.right, borderX);
}

INSTANTIATE_TEST_SUITE_P(
    Alignments, LinkFitTest,
    ::testing::Values(FitCase{"Left", IDC_LEFT, FitCase::LEFT, false},
                      FitCase{"Centred", IDC_CENTRE, FitCase::CENTRE, false},
                      FitCase{"Right", IDC_RIGHT, FitCase::RIGHT, false},
                      FitCase{"CentredImage", IDC_CENTRE_IMAGE, FitCase::LEFT, true},
                      FitCase{"RightWithBorder", IDC_BORDERED, FitCase::RIGHT, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(LinkTest, FittingCanBeSwitchedOff) {
    const RECT before = itemRect(IDC_LEFT);
    TestLink link(fake);
    // Has to be set before attach, since attach is what does the fitting.
    link.fitEnabled = FALSE;
    ASSERT_TRUE(link.attach(dialog.hwnd(), IDC_LEFT));
    const RECT after = itemRect(IDC_LEFT);
    EXPECT_TRUE(EqualRect(&before, &after));
}

TEST_F(LinkTest, TooltipKeepsTheRectangleTakenAtAttach) {
    TestLink link(fake);
    ASSERT_TRUE(link.attach(dialog.hwnd(), IDC_RIGHT));
    const RECT attached = link.clientRect();
    std::string tip;
    RECT tool{};
    ASSERT_TRUE(readTool(link.tooltip.hwnd(), link.hwnd(), LINK_TOOL_ID, tip, tool));
    // The tip shows the link's target, which attach took from the control's text.
    EXPECT_EQ(tip, "Right link");
    EXPECT_TRUE(EqualRect(&tool, &attached));

    // The right-aligned control grows with its text, while the tool keeps its old rectangle. Only
    // the tip's text follows the new target.
    link.setText("A much longer right-aligned link text");
    link.setTarget("http://longer.example/");
    ASSERT_TRUE(readTool(link.tooltip.hwnd(), link.hwnd(), LINK_TOOL_ID, tip, tool));
    EXPECT_EQ(tip, "http://longer.example/");
    EXPECT_TRUE(EqualRect(&tool, &attached));
    // The label itself was fitted to its new text.
    EXPECT_EQ(link.clientRect().right, underlinedExtent(link.text()).cx);
    // Setting a target must not replace a text that is already there; only an empty control takes
    // the target as its text.
    EXPECT_EQ(link.text(), "A much longer right-aligned link text");
}

TEST_F(LinkTest, DestroyingTheLabelFreesWhatItOwns) {
    HWND tip = nullptr;
    HFONT fonts[2] = {};
    {
        TestLink link(fake);
        ASSERT_TRUE(link.attach(dialog.hwnd(), IDC_LEFT));
        // Hovering first means the label is destroyed with its timer running and its underlined
        // font in use by the control.
        hover(link);
        ASSERT_TRUE(link.hovering);
        // The handles are copied out because the label's members are gone once the scope ends.
        tip = link.tooltip.hwnd();
        fonts[0] = link.standardFont.handle();
        fonts[1] = link.underlineFont.handle();
        // The window outlives the label: give it back a font that stays alive.
        SendMessageA(link.hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(dialogFont), FALSE);
    }
    EXPECT_FALSE(IsWindow(tip));
    // GetObjectType returns 0 for a handle that no longer names a GDI object, which shows that the
    // font was deleted.
    EXPECT_EQ(GetObjectType(fonts[0]), 0u);
    EXPECT_EQ(GetObjectType(fonts[1]), 0u);
    // The window still exists, so a remaining entry would lead from its handle to a destroyed
    // label.
    EXPECT_EQ(winui::Control::fromHandle(item(IDC_LEFT)), nullptr);
    // The hover timer went with the label.
    EXPECT_FALSE(KillTimer(item(IDC_LEFT), LINK_TIMER_ID));
}

}  // namespace
