#include <gtest/gtest.h>

#include "tests/winui/test_resource.h"
#include "winui/application.h"
#include "winui/button.h"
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
    const DWORD before = text.modifyStyle(SS_NOTIFY, SS_CENTER);
    EXPECT_NE(before & SS_NOTIFY, 0u);
    EXPECT_EQ(text.style() & (SS_NOTIFY | SS_CENTER), static_cast<DWORD>(SS_CENTER));
}

TEST_F(WrapperTest, ButtonCheck) {
    winui::Button check;
    ASSERT_TRUE(check.attach(dialog.hwnd(), IDC_CHECK));
    EXPECT_FALSE(check.checked());
    check.setChecked(true);
    EXPECT_TRUE(check.checked());
}

TEST_F(WrapperTest, ComboBoxItemsAndSelection) {
    winui::ComboBox combo;
    ASSERT_TRUE(combo.attach(dialog.hwnd(), IDC_COMBO));
    EXPECT_EQ(combo.currentSelection(), CB_ERR);
    EXPECT_EQ(combo.addString("first"), 0);
    EXPECT_EQ(combo.addString("second"), 1);
    EXPECT_EQ(combo.count(), 2);
    EXPECT_TRUE(combo.setCurrentSelection(1));
    EXPECT_EQ(combo.currentSelection(), 1);
    EXPECT_EQ(combo.itemText(1), "second");
    EXPECT_EQ(combo.itemText(5), "");
    EXPECT_FALSE(combo.setCurrentSelection(5));
    EXPECT_EQ(combo.findExact("first"), 0);
    combo.resetContent();
    EXPECT_EQ(combo.count(), 0);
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
    SIZE empty{1, 1};
    SIZE wide{};
    ASSERT_TRUE(dc.textExtent("", empty));
    ASSERT_TRUE(dc.textExtent("wide text", wide));
    EXPECT_EQ(empty.cx, 0);
    EXPECT_GT(wide.cx, 0);

    winui::Font moved(std::move(underlined));
    EXPECT_FALSE(underlined);
    EXPECT_TRUE(moved);
}

TEST_F(WrapperTest, ToolTipToolsAndOwnership) {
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
        ASSERT_TRUE(tip.toolInfo(dialog.item(IDC_TEXT).hwnd(), 1, text, rect));
        EXPECT_EQ(text, "second");
        EXPECT_TRUE(EqualRect(&rect, &area));
        EXPECT_FALSE(tip.toolInfo(dialog.item(IDC_TEXT).hwnd(), 2, text, rect));
    }
    EXPECT_FALSE(IsWindow(window));
}

TEST(ModuleName, IsTheFileNameWithoutExtension) { EXPECT_EQ(winui::moduleName(), "winui_tests"); }

}  // namespace
