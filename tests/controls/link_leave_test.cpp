// Leaving the label as the user does: the pointer moves with no message made
// up by the test, and jumps off the window in one step.
#include <string>

#include "tests/controls/link_fixture.h"

namespace {

// Off the window this thread gets no message that would carry the new
// position: only where the pointer is now tells that it has left.
enum class Jump { BelowTheDialog, OntoTheDesktop };

struct JumpCase {
    const char* name;
    Jump how;
};

void PrintTo(const JumpCase& c, std::ostream* out) { *out << c.name; }

class LinkLeaveTest : public LinkTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(LinkLeaveTest, PointerJumpingOffTheWindowEndsTheHover) {
    TestLink link(fake);
    ASSERT_TRUE(link.attach(dialog.hwnd(), IDC_LEFT));
    RECT label{};
    GetWindowRect(link.hwnd(), &label);
    ASSERT_TRUE(SetCursorPos((label.left + label.right) / 2, (label.top + label.bottom) / 2));
    ASSERT_TRUE(pumpUntil([&] { return link.hovering != FALSE; }))
        << "no mouse move reached the label";

    RECT window{};
    GetWindowRect(dialog.hwnd(), &window);
    if (GetParam().how == Jump::BelowTheDialog) {
        ASSERT_TRUE(SetCursorPos((label.left + label.right) / 2, window.bottom + 20));
    } else {
        // An absolute move in the 0..65535 space of the primary screen.
        const POINT away{window.right + 100, window.bottom + 100};
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dx = away.x * 65536 / GetSystemMetrics(SM_CXSCREEN);
        input.mi.dy = away.y * 65536 / GetSystemMetrics(SM_CYSCREEN);
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        ASSERT_EQ(SendInput(1, &input, sizeof input), 1u);
    }
    EXPECT_TRUE(pumpUntil([&] { return link.hovering == FALSE; }))
        << "still hovered with the pointer off the window";
    EXPECT_EQ(colouring(link).text, link.linkColour);
    EXPECT_EQ(currentFont(link), link.standardFont.handle());
}

INSTANTIATE_TEST_SUITE_P(Jumps, LinkLeaveTest,
                         ::testing::Values(JumpCase{"BelowTheDialog", Jump::BelowTheDialog},
                                           JumpCase{"OntoTheDesktop", Jump::OntoTheDesktop}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
