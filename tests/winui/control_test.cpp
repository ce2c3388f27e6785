/*
 * Checks how a control object is bound to a dialog item and which messages then reach it. The host
 * dialog attaches its probe in onInitDialog, so creating the dialog in SetUp leaves a live binding
 * for each test. Colour and command messages sent to the dialog are offered to the bound child
 * first, and a command that the child takes never reaches the dialog's own table. Messages sent
 * straight to the child use its own entries instead, and the probe's counters record which route
 * ran.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "tests/common/message_pump.h"
#include "tests/winui/test_resource.h"
#include "winui/control.h"
#include "winui/dialog.h"

namespace {

class ProbeControl : public winui::Control {
public:
    int attachCount = 0;
    HWND handleAtAttach = nullptr;
    int destroyCount = 0;
    int clicks = 0;
    int ownMoves = 0;
    std::vector<UINT> preTranslated;
    // A stock brush, so nothing has to delete it.
    HBRUSH colourBrush = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));

protected:
    void onAttach() override {
        ++attachCount;
        handleAtAttach = hwnd();
    }
    void onDestroy() override { ++destroyCount; }
    void preTranslateMessage(const MSG& msg) override { preTranslated.push_back(msg.message); }
    const winui::MessageMap* messageMap() const override { return &MAP; }

private:
    LRESULT onColour(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(colourBrush); }
    void onClicked() { ++clicks; }
    // Returning false declines the message: the counter shows that the handler ran, while the
    // window's default processing still follows.
    bool onMouseMove(WPARAM, LPARAM, LRESULT&) {
        ++ownMoves;
        return false;
    }

    static const winui::MessageEntry ENTRIES[];
    static const winui::MessageMap MAP;
};

// The first two entries match only what the parent hands back to the child; the third matches a
// message that arrives at the child itself.
const winui::MessageEntry ProbeControl::ENTRIES[] = {
    winui::reflectedEntry<&ProbeControl::onColour>(WM_CTLCOLORSTATIC),
    winui::reflectedCommandEntry<&ProbeControl::onClicked>(STN_CLICKED),
    winui::messageEntry<&ProbeControl::onMouseMove>(WM_MOUSEMOVE),
};
const winui::MessageMap ProbeControl::MAP = {nullptr, ENTRIES, std::size(ENTRIES)};

class HostDialog : public winui::Dialog {
public:
    HostDialog() : Dialog(IDD_WINUI_TEST) {}
    ProbeControl text;
    int dialogClicks = 0;

protected:
    BOOL onInitDialog() override {
        text.attach(hwnd(), IDC_TEXT);
        return TRUE;
    }
    const winui::MessageMap* messageMap() const override { return &MAP; }

private:
    void onTextClicked() { ++dialogClicks; }
    static const winui::MessageEntry ENTRIES[];
    static const winui::MessageMap MAP;
};

// Claims the same click as the child's reflected entry, so dialogClicks tells whether the dialog
// got it after the child had its chance.
const winui::MessageEntry HostDialog::ENTRIES[] = {
    winui::commandEntry<&HostDialog::onTextClicked>(IDC_TEXT, STN_CLICKED),
};
const winui::MessageMap HostDialog::MAP = {&Dialog::MAP, ENTRIES, std::size(ENTRIES)};

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dialog.createModeless()); }
    // Also runs after a test that has already destroyed the dialog, so destroy has to accept being
    // called twice.
    void TearDown() override { dialog.destroy(); }
    HWND textWindow() const { return dialog.item(IDC_TEXT).hwnd(); }
    HostDialog dialog;
};

TEST_F(ControlTest, AttachBindsTheItemBeforeTheSetUpRuns) {
    EXPECT_EQ(dialog.text.attachCount, 1);
    EXPECT_EQ(dialog.text.handleAtAttach, textWindow());
    EXPECT_EQ(winui::Control::fromHandle(textWindow()), &dialog.text);
    EXPECT_EQ(winui::Control::fromHandle(dialog.item(IDC_PLAIN).hwnd()), nullptr);
}

TEST_F(ControlTest, AttachRefusesAMissingOrBoundItem) {
    ProbeControl other;
    EXPECT_FALSE(other.attach(dialog.hwnd(), IDD_MISSING));
    EXPECT_FALSE(other.attach(dialog.hwnd(), IDC_TEXT));
    EXPECT_EQ(other.attachCount, 0);
    // IDC_PLAIN is free, but the object still holds IDC_TEXT: one object binds one window at a
    // time.
    EXPECT_FALSE(dialog.text.attach(dialog.hwnd(), IDC_PLAIN));
}

TEST_F(ControlTest, ParentReflectsColourAndClickToTheBoundChild) {
    // A dialog procedure returns the result of WM_CTLCOLORSTATIC directly, as a brush handle, so
    // it has to come back unchanged.
    const LRESULT brush = dialog.send(WM_CTLCOLORSTATIC, 0, reinterpret_cast<LPARAM>(textWindow()));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), dialog.text.colourBrush);

    dialog.send(WM_COMMAND, MAKEWPARAM(IDC_TEXT, STN_CLICKED),
                reinterpret_cast<LPARAM>(textWindow()));
    EXPECT_EQ(dialog.text.clicks, 1);
    EXPECT_EQ(dialog.dialogClicks, 0);  // the child took it
}

TEST_F(ControlTest, ReflectedEntriesAreNotTheChildsOwnMessages) {
    // The same message sent to the child itself is not a reflected one.
    SendMessageA(textWindow(), WM_COMMAND, MAKEWPARAM(IDC_TEXT, STN_CLICKED), 0);
    // Nor is one in the reflections' own range, as another program may send.
    SendMessageA(textWindow(), winui::REFLECT_BASE + WM_COMMAND, MAKEWPARAM(IDC_TEXT, STN_CLICKED),
                 0);
    PostMessageA(textWindow(), winui::REFLECT_BASE + WM_COMMAND, MAKEWPARAM(IDC_TEXT, STN_CLICKED),
                 0);
    pumpMessages();
    EXPECT_EQ(dialog.text.clicks, 0);
}

TEST_F(ControlTest, InputMessagesArePreTranslatedAndDecliningHandlersFallThrough) {
    SendMessageA(textWindow(), WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    // Not an input message, so preTranslated must still hold one entry afterwards.
    SendMessageA(textWindow(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("changed"));
    ASSERT_EQ(dialog.text.preTranslated.size(), 1u);
    EXPECT_EQ(dialog.text.preTranslated[0], static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(dialog.text.ownMoves, 1);
    // WM_SETTEXT had no entry and reached the static's own procedure.
    EXPECT_EQ(dialog.text.text(), "changed");
}

TEST_F(ControlTest, DestroyingTheWindowUnbindsTheObject) {
    dialog.destroy();
    // The probe is a member of the dialog object and outlives its window, so its counters can
    // still be read here.
    EXPECT_EQ(dialog.text.destroyCount, 1);
    EXPECT_EQ(dialog.text.hwnd(), nullptr);
}

TEST_F(ControlTest, DetachLeavesTheWindowAlive) {
    HWND window = textWindow();
    dialog.text.detach();
    EXPECT_EQ(winui::Control::fromHandle(window), nullptr);
    EXPECT_TRUE(IsWindow(window));
    // With the child unbound nobody takes the reflection, so the click now counts on the dialog.
    dialog.send(WM_COMMAND, MAKEWPARAM(IDC_TEXT, STN_CLICKED), reinterpret_cast<LPARAM>(window));
    EXPECT_EQ(dialog.dialogClicks, 1);
}

}  // namespace
