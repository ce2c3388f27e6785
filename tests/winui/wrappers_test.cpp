/*
 * Exercises the wrappers for windows, combo boxes, fonts, device contexts and tooltips on a real
 * dialog. The fixture creates the dialog before each test and destroys it afterwards, so no test
 * sees controls that another has changed. Much of what is set through a wrapper is read back by
 * another route, such as a raw message or the tooltip's own tool record.
 */
#include <gtest/gtest.h>

#include "tests/common/tool_info.h"
#include "tests/winui/test_resource.h"
#include "winui/application.h"
#include "winui/combo_box.h"
#include "winui/device_context.h"
#include "winui/dialog.h"
#include "winui/font.h"
#include "winui/static_control.h"
#include "winui/tooltip.h"

namespace {

class WrapperTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dialog.createModeless()); }
    void TearDown() override { dialog.destroy(); }
    winui::Dialog dialog{IDD_WINUI_TEST};
};

TEST_F(WrapperTest, WindowTextAndStyle) {
    winui::Window text = dialog.item(IDC_TEXT);
    EXPECT_EQ(text.text(), "Bound text");
    ASSERT_TRUE(text.setText(""));
    EXPECT_EQ(text.text(), "");
    // The first argument names the bits to remove, the second those to add; the result is the
    // style before the change.
    const DWORD before = text.modifyStyle(SS_NOTIFY, SS_CENTER);
    EXPECT_NE(before & SS_NOTIFY, 0u);
    EXPECT_EQ(text.style() & (SS_NOTIFY | SS_CENTER), static_cast<DWORD>(SS_CENTER));
}

// CB_GETLBTEXT is given no buffer size, so an item read here must fit in 63 characters and the
// terminator.
std::string comboItem(const winui::ComboBox& combo, int index) {
    char text[64] = {};
    combo.send(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

TEST_F(WrapperTest, ComboBoxInsertsByPositionAndSelects) {
    winui::ComboBox combo;
    ASSERT_TRUE(combo.attach(dialog.hwnd(), IDC_COMBO));
    EXPECT_EQ(combo.send(CB_GETCURSEL), CB_ERR);
    EXPECT_EQ(combo.insertString(0, "zulu"), 0);
    EXPECT_EQ(combo.insertString(1, "alpha"), 1);
    EXPECT_EQ(comboItem(combo, 0), "zulu");  // by position, not by name
    EXPECT_TRUE(combo.setCurrentSelection(1));
    EXPECT_EQ(combo.send(CB_GETCURSEL), 1);
    EXPECT_FALSE(combo.setCurrentSelection(5));
    // -1 clears the selection. CB_SETCURSEL itself answers CB_ERR even then, so the wrapper must
    // not take that answer for a failure.
    EXPECT_TRUE(combo.setCurrentSelection(-1));
    EXPECT_EQ(combo.send(CB_GETCURSEL), CB_ERR);
}

TEST_F(WrapperTest, FontCopyAndTextExtent) {
    LOGFONTA description{};
    ASSERT_TRUE(winui::Font::describe(dialog.font(), description));
    description.lfUnderline = 1;
    winui::Font underlined;
    ASSERT_TRUE(underlined.createIndirect(description));
    LOGFONTA back{};
    ASSERT_TRUE(winui::Font::describe(underlined.handle(), back));
    EXPECT_EQ(back.lfUnderline, 1);
    EXPECT_EQ(back.lfHeight, description.lfHeight);

    winui::ClientDC dc(dialog.hwnd());
    winui::SelectedObject selected(dc, underlined.handle());
    // Starts at 1 so that the 0 expected below can only have come from the call.
    SIZE empty{1, 1};
    SIZE wide{};
    ASSERT_TRUE(dc.textExtent("", empty));
    ASSERT_TRUE(dc.textExtent("wide text", wide));
    EXPECT_EQ(empty.cx, 0);
    EXPECT_GT(wide.cx, 0);

    // The font passes to the new object and the source is left empty, so that only one of them
    // owns the handle.
    winui::Font moved(std::move(underlined));
    EXPECT_FALSE(underlined);
    EXPECT_TRUE(moved);
}

TEST_F(WrapperTest, ToolTipToolsAndOwnership) {
    // Declared outside the block so that the handle can still be checked once the tooltip object
    // has gone and its window with it.
    HWND window = nullptr;
    {
        winui::ToolTip tip;
        ASSERT_TRUE(tip.create(dialog.item(IDC_TEXT).hwnd()));
        window = tip.hwnd();
        const RECT area{0, 0, 40, 10};
        ASSERT_TRUE(tip.addTool(dialog.item(IDC_TEXT).hwnd(), 1, area, "first"));
        ASSERT_TRUE(tip.updateTipText(dialog.item(IDC_TEXT).hwnd(), 1, "second"));
        std::string text;
        RECT rect{};
        ASSERT_TRUE(readTool(tip.hwnd(), dialog.item(IDC_TEXT).hwnd(), 1, text, rect));
        EXPECT_EQ(text, "second");
        EXPECT_TRUE(EqualRect(&rect, &area));
        // No tool has id 2, and the lookup must not fall back on tool 1.
        EXPECT_FALSE(readTool(tip.hwnd(), dialog.item(IDC_TEXT).hwnd(), 2, text, rect));
    }
    EXPECT_FALSE(IsWindow(window));
}

TEST(ModuleName, IsTheFileNameWithoutExtension) { EXPECT_EQ(winui::moduleName(), "winui_tests"); }

}  // namespace
