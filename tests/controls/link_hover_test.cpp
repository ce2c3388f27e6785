/*
 * Follows a label through the pointer's arrival, its stay and its departure, and checks colour,
 * font, repaint and timer at each stage. The fixture moves the real pointer, a polling timer in
 * the label notices that it has gone, and a call log shows which window calls were made meanwhile.
 * Further tests cover the underline modes, the hand cursor and the background. At the end, a
 * dialog that binds five labels serves a test that does not run by default.
 */
#include "tests/controls/link_fixture.h"
#include "tests/controls/window_call_log.h"

#include <cstdlib>
#include <vector>

namespace {

TEST_F(LinkTest, ColoursFollowHoverThenVisitedThenLink) {
    TestLink link(fake);
    ASSERT_TRUE(link.attach(dialog.hwnd(), IDC_LEFT));
    const Colouring idle = colouring(link);
    EXPECT_EQ(idle.text, link.linkColour);
    EXPECT_EQ(idle.backgroundMode, TRANSPARENT);
    EXPECT_EQ(idle.brush, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));

    link.setVisited(true);
    EXPECT_EQ(colouring(link).text, link.visitedColour);
    // The label is still visited at this point, so the check also shows that hovering outranks
    // visited.
    link.hovering = TRUE;
    EXPECT_EQ(colouring(link).text, link.hoverColour);
}

TEST_F(LinkTest, PointerOverTheLabelGivesHoverColourAndUnderline) {
    TestLink link(fake);
    ASSERT_TRUE(link.attach(dialog.hwnd(), IDC_LEFT));
    // Created after attach, so only the calls caused by the hover are counted.
    WindowCallLog calls;
    hover(link);
    EXPECT_TRUE(link.hovering);
    EXPECT_EQ(colouring(link).text, link.hoverColour);
    EXPECT_EQ(currentFont(link), link.underlineFont.handle());
    // Repainted at once in the hover colour, and polled every 100 ms.
    const auto entered = calls.invalidations(link.hwnd());
    // The hover helper moves the real pointer and also sends a move of its own, so the label may
    // see several moves. Only the one that starts the hover may repaint and start the timer.
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_TRUE(entered[0].whole);
    EXPECT_TRUE(entered[0].erase);
    const auto timers = calls.timers(link.hwnd());
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].id, 100u);
    EXPECT_EQ(timers[0].milliseconds, 100u);

    // The polling timer leaves it alone while the pointer stays on it.
    pump(350);
    // 350 ms cover about three polls of the 100 ms timer, each of which has to find the pointer
    // still on the label.
    EXPECT_TRUE(link.hovering);
    EXPECT_EQ(currentFont(link), link.underlineFont.handle());

    // Drops the calls made on entering, so the single repaint expected below is the one for
    // leaving.
    calls.clear();
    ASSERT_TRUE(leave(link)) << "the label still hovers 2 s after the pointer left";
    EXPECT_EQ(colouring(link).text, link.linkColour);
    // After the first hover the control has the label's own copy of the font, no longer the
    // dialog's handle it had before.
    EXPECT_EQ(currentFont(link), link.standardFont.handle());
    EXPECT_FALSE(KillTimer(link.hwnd(), LINK_TIMER_ID));  // stopped when the pointer left
    // The repaint reaches 10 pixels below the label, where the underline of a
    // taller hover font may lie; the system clips it, so only the call shows it.
    const auto left = calls.invalidations(link.hwnd());
    ASSERT_EQ(left.size(), 1u);
    RECT below = link.clientRect();
    below.bottom += 10;
    EXPECT_FALSE(left[0].whole);
    EXPECT_TRUE(EqualRect(&left[0].rect, &below))
        << left[0].rect.left << "," << left[0].rect.top << "," << left[0].rect.right << ","
        << left[0].rect.bottom;
    EXPECT_TRUE(left[0].erase);
}

// The list of modes must not be empty, since its last entry is read back. The three flags tell
// which of the label's two fonts the control has before, during and after a hover.
struct UnderlineCase {
    const char* name;
    std::vector<int> modes;  // set in this order
    bool idleUnderlined;
    bool hoverUnderlined;
    bool afterUnderlined;
};

class LinkUnderlineTest : public LinkTest, public ::testing::WithParamInterface<UnderlineCase> {};

TEST_P(LinkUnderlineTest, ModeDecidesTheFontThroughAHover) {
    const UnderlineCase& c = GetParam();
    TestLink link(fake);
    ASSERT_TRUE(link.attach(dialog.hwnd(), IDC_LEFT));
    for (int mode : c.modes) link.setUnderlineMode(mode);
    EXPECT_EQ(link.underlineMode, c.modes.back());
    auto expected = [&](bool underlined) {
        return underlined ? link.underlineFont.handle() : link.standardFont.handle();
    };
    EXPECT_EQ(currentFont(link), expected(c.idleUnderlined));
    hover(link);
    EXPECT_EQ(currentFont(link), expected(c.hoverUnderlined));
    ASSERT_TRUE(leave(link)) << "the label still hovers 2 s after the pointer left";
    EXPECT_EQ(currentFont(link), expected(c.afterUnderlined));
}

void PrintTo(const UnderlineCase& c, std::ostream* out) { *out << c.name; }

// The hover-only rows first pass through another mode. Setting -1 on a fresh label changes nothing
// and would leave the dialog's own font, which matches neither font handle. With {1, -1} the 1
// underlines at once, the -1 goes back to the standard font, and from then on only the hover
// underlines.
INSTANTIATE_TEST_SUITE_P(
    Modes, LinkUnderlineTest,
    ::testing::Values(UnderlineCase{"Always", {1}, true, true, true},
                      UnderlineCase{"Never", {0}, false, false, false},
                      UnderlineCase{"HoverOnlyAgainAfterAlways", {1, -1}, false, true, false},
                      UnderlineCase{"HoverOnlyAgainAfterNever", {0, -1}, false, true, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(LinkTest, SameUnderlineModeChangesNothing) {
    TestLink link(fake);
    ASSERT_TRUE(link.attach(dialog.hwnd(), IDC_LEFT));
    link.setUnderlineMode(-1);
    // Had the mode been applied again, the control would now hold the label's standard font, which
    // looks the same but has another handle.
    EXPECT_EQ(currentFont(link), dialogFont);
}

TEST_F(LinkTest, CursorIsTheHand) {
    TestLink link(fake);
    ASSERT_TRUE(link.attach(dialog.hwnd(), IDC_LEFT));
    ASSERT_NE(link.linkCursor, nullptr);
    // Starts from the arrow, so that finding the hand afterwards proves the message set it.
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    const LRESULT handled =
        SendMessageA(link.hwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(link.hwnd()),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(handled, TRUE);
    EXPECT_EQ(GetCursor(), link.linkCursor);

    // A second load keeps the copy it has.
    const HCURSOR first = link.linkCursor;
    link.loadLinkCursor();
    EXPECT_EQ(link.linkCursor, first);
}

TEST_F(LinkTest, WithoutACursorTheMessageIsNotHandled) {
    TestLink link(fake);
    ASSERT_TRUE(link.attach(dialog.hwnd(), IDC_LEFT));
    // A result of TRUE would tell the system that the cursor has been set, although the label has
    // none to set.
    link.linkCursor = nullptr;
    EXPECT_EQ(SendMessageA(link.hwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(link.hwnd()),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              FALSE);
}

TEST_F(LinkTest, BackgroundIsFilledWithTheButtonFace) {
    TestLink link(fake);
    ASSERT_TRUE(link.attach(dialog.hwnd(), IDC_LEFT));
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen's context, because a new memory context holds a monochrome bitmap and a
    // bitmap made from it could not keep the button colour.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 400, 40);
    ReleaseDC(nullptr, screen);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    const RECT all{0, 0, 400, 40};
    // Black marks what the label did not paint, which the last pixel check relies on. That pixel
    // must also lie within the bitmap's 400 columns.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));

    EXPECT_EQ(SendMessageA(link.hwnd(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), TRUE);
    const RECT client = link.clientRect();
    EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetPixel(dc, client.right - 1, client.bottom - 1), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetPixel(dc, client.right + 1, 0), RGB(0, 0, 0));  // only the client area

    // The bitmap has to be out of the context before it can be deleted.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// Binds its labels during initialisation, before it is first shown, as the
// program's dialogs do.
class ShowcaseDialog : public winui::Dialog {
public:
    explicit ShowcaseDialog(LinkSystem& system)
        : Dialog(IDD_LINK_TEST),
          left(system),
          centre(system),
          right(system),
          image(system),
          bordered(system) {}
    // Being members of the derived class, the labels are destroyed before the Dialog base is.
    TestLink left;
    TestLink centre;
    TestLink right;
    TestLink image;
    TestLink bordered;

protected:
    // The controls exist by now, so the labels can be bound to them before anything is shown.
    // Returning TRUE leaves the first focus to the system.
    BOOL onInitDialog() override {
        left.attach(hwnd(), IDC_LEFT);
        centre.attach(hwnd(), IDC_CENTRE);
        right.attach(hwnd(), IDC_RIGHT);
        image.attach(hwnd(), IDC_CENTRE_IMAGE);
        bordered.attach(hwnd(), IDC_BORDERED);
        right.setVisited(true);
        return TRUE;
    }
};

// Not part of the suite: keeps a dialog up with its first link hovered, for a
// screenshot. Run with --gtest_also_run_disabled_tests and
// --gtest_filter=*HoldHovered*; LINK_HOLD_MS sets how long (default 6000).
TEST_F(LinkTest, DISABLED_HoldHoveredForAScreenshot) {
    // The fixture's dialog comes from the same template and would otherwise stay on the screen
    // beside this one.
    dialog.destroy();
    ShowcaseDialog showcase(fake);
    ASSERT_TRUE(showcase.createModeless());
    SetForegroundWindow(showcase.hwnd());
    pump();
    hover(showcase.left);
    const char* hold = std::getenv("LINK_HOLD_MS");
    // A value without a leading number becomes 0, and the queue is then emptied once without
    // holding the dialog.
    pump(hold != nullptr ? static_cast<DWORD>(std::atoi(hold)) : 6000);
    EXPECT_TRUE(showcase.left.hovering);
}

}  // namespace
