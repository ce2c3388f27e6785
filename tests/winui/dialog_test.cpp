/*
 * Drives dialogs through modal and modeless runs and checks how they open, answer messages and
 * end. A modal run blocks the test, so its messages are listed beforehand in postAtInit and posted
 * from onInitDialog; the modal loop then serves them in order until one ends the dialog. Modeless
 * dialogs are sent their messages directly. A CBT hook and a second thread cover requests that
 * come before the window is up or from outside its thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

#include "tests/common/message_pump.h"
#include "tests/winui/test_resource.h"
#include "winui/dialog.h"

namespace {

// Numbers from WM_APP upwards are left to applications, clear of the system's messages and those
// of the control classes.
constexpr UINT WM_FINISH = WM_APP + 1;
constexpr UINT WM_ANSWER = WM_APP + 2;
constexpr UINT WM_DECLINE = WM_APP + 3;

class ProbeDialog : public winui::Dialog {
public:
    ProbeDialog() : Dialog(IDD_WINUI_TEST) {}

    int initCount = 0;
    int okCount = 0;
    int plainClicks = 0;
    int declined = 0;
    int notifications = 0;
    struct Posted {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Posted> postAtInit;

protected:
    BOOL onInitDialog() override {
        ++initCount;
        // Posted, not sent: a sent message would run its handler here, before the initialisation
        // had returned.
        for (const Posted& p : postAtInit) PostMessageA(hwnd(), p.msg, p.wParam, p.lParam);
        return TRUE;
    }
    void onOk() override { ++okCount; }  // stays open, as the main dialog does
    const winui::MessageMap* messageMap() const override { return &MAP; }

private:
    LRESULT onFinish(WPARAM wParam, LPARAM) {
        endDialog(static_cast<INT_PTR>(wParam));
        return 0;
    }
    LRESULT onAnswer(WPARAM, LPARAM) { return 77; }
    // Sets a result and then declines. The 99 must be dropped with the refusal, which is why the
    // test expects 0 from the send.
    bool onDecline(WPARAM, LPARAM, LRESULT& result) {
        ++declined;
        result = 99;
        return false;
    }
    void onPlainClicked() { ++plainClicks; }
    void onNotify() { ++notifications; }

    static const winui::MessageEntry ENTRIES[];
    static const winui::MessageMap MAP;
};

const winui::MessageEntry ProbeDialog::ENTRIES[] = {
    winui::messageEntry<&ProbeDialog::onFinish>(WM_FINISH),
    winui::messageEntry<&ProbeDialog::onAnswer>(WM_ANSWER),
    winui::messageEntry<&ProbeDialog::onDecline>(WM_DECLINE),
    winui::commandEntry<&ProbeDialog::onPlainClicked>(IDC_PLAIN, STN_CLICKED),
    winui::messageEntry<&ProbeDialog::onNotify>(WM_NOTIFY),  // id 0, code 0
};
const winui::MessageMap ProbeDialog::MAP = {&Dialog::MAP, ENTRIES, std::size(ENTRIES)};

TEST(Dialog, ModalRunReturnsTheEndResult) {
    ProbeDialog dialog;
    dialog.postAtInit = std::vector<ProbeDialog::Posted>{{WM_FINISH, 42, 0}};
    // The 42 travels as wParam to onFinish, from there to endDialog, and comes back as the result
    // of the run.
    EXPECT_EQ(dialog.runModal(), 42);
    EXPECT_EQ(dialog.initCount, 1);
    EXPECT_EQ(dialog.hwnd(), nullptr);
}

TEST(Dialog, OverriddenOkStaysOpenAndCancelEnds) {
    ProbeDialog dialog;
    // Posted in this order: the OK arrives first and must not end the run.
    dialog.postAtInit =
        std::vector<ProbeDialog::Posted>{{WM_COMMAND, IDOK, 0}, {WM_COMMAND, IDCANCEL, 0}};
    EXPECT_EQ(dialog.runModal(), IDCANCEL);
    EXPECT_EQ(dialog.okCount, 1);
}

TEST(Dialog, CloseBoxEndsWithCancel) {
    ProbeDialog dialog;
    dialog.postAtInit = std::vector<ProbeDialog::Posted>{{WM_CLOSE, 0, 0}};
    EXPECT_EQ(dialog.runModal(), IDCANCEL);
}

// Records where the dialog stands once it is up, then ends it.
class PlacedDialog : public winui::Dialog {
public:
    explicit PlacedDialog(bool place) : Dialog(IDD_WINUI_TEST), placeItself(place) {}
    RECT shown = {};

protected:
    BOOL onInitDialog() override {
        // SWP_NOSIZE makes the call ignore the two zeros, so the dialog moves to 10, 20 and keeps
        // its size.
        if (placeItself) SetWindowPos(hwnd(), nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        // Posted so that the rectangle is read from the modal loop, when the opening position is
        // settled.
        PostMessageA(hwnd(), WM_FINISH, 0, 0);
        return TRUE;
    }
    const winui::MessageMap* messageMap() const override { return &MAP; }

private:
    void onFinish() {
        // Has to come before endDialog, while the window is sure to exist.
        GetWindowRect(hwnd(), &shown);
        endDialog(IDOK);
    }
    bool placeItself;
    static const winui::MessageEntry ENTRIES[];
    static const winui::MessageMap MAP;
};

const winui::MessageEntry PlacedDialog::ENTRIES[] = {
    winui::messageEntry<&PlacedDialog::onFinish>(WM_FINISH),
};
const winui::MessageMap PlacedDialog::MAP = {&Dialog::MAP, ENTRIES, std::size(ENTRIES)};

TEST(Dialog, ModalDialogOpensCentredUnlessItPlacedItself) {
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    PlacedDialog centred(false);
    centred.runModal();
    // Compares twice the centre, which needs no halving; the tolerance of 1 covers an odd
    // remainder. In a work area from 0 to 1920, a dialog 301 wide stands at 809 to 1110, and the
    // sums are 1919 and 1920.
    EXPECT_NEAR(centred.shown.left + centred.shown.right, work.left + work.right, 1);
    EXPECT_NEAR(centred.shown.top + centred.shown.bottom, work.top + work.bottom, 1);

    PlacedDialog placed(true);
    placed.runModal();
    EXPECT_EQ(placed.shown.left, 10);
    EXPECT_EQ(placed.shown.top, 20);
}

TEST(Dialog, MissingTemplateFailsToRun) {
    struct Missing : winui::Dialog {
        Missing() : Dialog(IDD_MISSING) {}
    } dialog;
    // A failed modal run gives -1, which no button id can be mistaken for.
    EXPECT_EQ(dialog.runModal(), -1);
    EXPECT_FALSE(dialog.createModeless());
}

TEST(Dialog, HandlerResultsFollowTheReturnRule) {
    ProbeDialog dialog;
    ASSERT_TRUE(dialog.createModeless());
    // An ordinary message's result travels through DWLP_MSGRESULT.
    EXPECT_EQ(dialog.send(WM_ANSWER), 77);
    // A declining handler leaves the message to the default processing.
    EXPECT_EQ(dialog.send(WM_DECLINE), 0);
    EXPECT_EQ(dialog.declined, 1);
    // Unbound children's notifications come to the dialog's own table.
    dialog.send(WM_COMMAND, MAKEWPARAM(IDC_PLAIN, STN_CLICKED),
                reinterpret_cast<LPARAM>(dialog.item(IDC_PLAIN).hwnd()));
    EXPECT_EQ(dialog.plainClicks, 1);
    dialog.destroy();
    EXPECT_EQ(dialog.hwnd(), nullptr);
}

TEST(Dialog, ModelessEndDialogDestroysTheWindow) {
    ProbeDialog dialog;
    ASSERT_TRUE(dialog.createModeless());
    HWND window = dialog.hwnd();
    // There is no modal run to hand the 5 to; ending a modeless dialog just destroys its window.
    dialog.send(WM_FINISH, 5);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(dialog.hwnd(), nullptr);
}

// A dialog asked to end while its window is still being made (by a message
// the thread serves meanwhile) ends once the window is up.
ProbeDialog* endingAtCreation = nullptr;

// Called by the system while a window is being created, before the dialog object holds a handle.
// The pointer is cleared at first use because the dialog's child controls raise HCBT_CREATEWND as
// well, and the request must be made once only.
LRESULT CALLBACK endAtCreation(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && endingAtCreation != nullptr) {
        EXPECT_EQ(endingAtCreation->hwnd(), nullptr);
        EXPECT_TRUE(endingAtCreation->endDialog(7));
        endingAtCreation = nullptr;
    }
    // Passing the call on lets the creation proceed; a nonzero answer of its own would prevent the
    // window.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(Dialog, EndRequestedBeforeTheWindowIsUpEndsItOnceItIs) {
    ProbeDialog dialog;
    dialog.postAtInit = std::vector<ProbeDialog::Posted>{{WM_FINISH, 42, 0}};  // if it stayed open
    endingAtCreation = &dialog;
    // The hook procedure lies in this program and watches this thread alone, so no module handle
    // is needed.
    HHOOK hook = SetWindowsHookExA(WH_CBT, endAtCreation, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    const INT_PTR result = dialog.runModal();
    UnhookWindowsHookEx(hook);
    // 7 comes from the early request; 42 would mean that the dialog had stayed open and served its
    // queue.
    EXPECT_EQ(result, 7);
    EXPECT_FALSE(dialog.endDialog(8)) << "no window and no modal run: nothing to end";
}

// WM_NOTIFY points into the sender's memory: only a child of the same
// thread can send a sound one. Posted, or sent from another thread, its
// pointer is not read.
TEST(Dialog, PostedNotificationsNeverReachTheDialog) {
    ProbeDialog dialog;
    NMHDR header{nullptr, 0, 0};  // one the dialog could read, had it been sent
    // 0x10 is no readable address, so following it would crash the test. WM_FINISH stands last so
    // that both notifications have been dealt with before the run ends.
    dialog.postAtInit =
        std::vector<ProbeDialog::Posted>{{WM_NOTIFY, 0, 0x10},
                                         {WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)},
                                         {WM_FINISH, 42, 0}};
    EXPECT_EQ(dialog.runModal(), 42);
    EXPECT_EQ(dialog.notifications, 0);
}

TEST(Dialog, NotificationsAreTakenOnlyFromThisThread) {
    ProbeDialog dialog;
    ASSERT_TRUE(dialog.createModeless());
    NMHDR header{dialog.item(IDC_PLAIN).hwnd(), 0, 0};
    dialog.send(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(dialog.notifications, 1);

    std::atomic<bool> sent{false};
    // A message sent to another thread's window is served only while that thread retrieves
    // messages, hence the pump below. Each of the two calls gives up after 5000 ms if it is not
    // served, so join does not wait for ever.
    std::thread other([&] {
        for (const LPARAM lParam : {LPARAM{0x10}, reinterpret_cast<LPARAM>(&header)})
            SendMessageTimeoutA(dialog.hwnd(), WM_NOTIFY, 0, lParam, SMTO_NORMAL, 5000, nullptr);
        sent = true;
    });
    const DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it is
    // 0x20, or 32 ms.
    while (!sent && GetTickCount() - start < 10000) {
        pumpMessages();
        Sleep(1);
    }
    other.join();
    EXPECT_TRUE(sent) << "the other thread's calls were not served";
    // Still the one from this thread: even the readable header was not accepted from the other.
    EXPECT_EQ(dialog.notifications, 1);
    dialog.destroy();
}

}  // namespace
