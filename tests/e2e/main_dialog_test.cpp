// The main dialog driven from outside: what it shows at start, how the count
// of measuring cycles reacts to the lists and the Pause box, and the
// information dialog from the system menu.
#include <vector>

#include "engine/catalogue.h"
#include "tests/common/catalogue_rows.h"
#include "tests/e2e/quillory_fixture.h"

namespace {

// What the lists must offer: the catalogue's rows, in its order.
std::vector<std::string> sizeTexts() {
    std::vector<std::string> texts;
    for (const SizeChoice& size : SIZE_CHOICES) {
        texts.emplace_back(size.text);
    }
    return texts;
}

std::vector<std::string> testTexts() {
    std::vector<std::string> texts;
    for (const TestKind& kind : TEST_KINDS) {
        texts.emplace_back(kind.text);
    }
    return texts;
}

std::string labelOf(int testRow) { return testLabelFor(TEST_KINDS[testRow].text); }

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

TEST_F(QuilloryTest, OpensWithItsDefaultsAndMeasures) {
    EXPECT_EQ(app.comboItems(IDC_SIZE_COMBO), sizeTexts());
    EXPECT_EQ(app.comboSelection(IDC_SIZE_COMBO), DEFAULT_SIZE_INDEX);
    EXPECT_EQ(app.comboItems(IDC_TEST_COMBO), testTexts());
    EXPECT_EQ(app.comboSelection(IDC_TEST_COMBO), DEFAULT_TEST_INDEX);
    EXPECT_EQ(app.itemText(IDC_TEST_LABEL), labelOf(DEFAULT_TEST_INDEX));

    const std::string credit = app.itemText(IDC_CREDIT);
    EXPECT_TRUE(endsWith(credit, "." + e2eConfig().domainEnding)) << credit;
    const std::string link = app.itemText(IDC_LINK);
    EXPECT_EQ(link.rfind("... ", 0), 0u) << link;
    EXPECT_GT(link.size(), 4u) << link;

    const HWND escButton = app.item(IDCANCEL);
    EXPECT_TRUE(waitUntil(UI_TIMEOUT_MS, [&] { return app.focusedWindow() == escButton; }))
        << "focus is on " << app.focusedWindow() << ", not the ESC button " << escButton;

    const std::size_t start = watch.mark();
    const auto first = watch.waitForLoop(1, LINE_TIMEOUT_MS);
    ASSERT_TRUE(first) << watch.history();
    const auto second = watch.waitForLoop(2, LINE_TIMEOUT_MS);
    ASSERT_TRUE(second) << watch.history();
    EXPECT_EQ(watch.linesSince(start).size(), 2u) << watch.history();
    EXPECT_GT(first->bytesPerSec, 0u);

    expectProcessEndsAfter("Escape", [&] { pressEscape(app.mainWindow()); });
}

// One open dialog, changed step by step; every change must drop the cycle
// that was running, start over at cycle 1 and count on from there.
TEST_F(QuilloryTest, ChangingASelectionRestartsTheCount) {
    struct Step {
        const char* what;
        int size;  // -1: leave as it is
        int test;  // -1: leave as it is
        int labelled;
    };
    const int one = sizeRow(1);
    const int zero = testRow("Zero Memory");
    const int memCopy = testRow("Mem Copy");
    const Step steps[] = {
        {"size to 1 MB", one, -1, DEFAULT_TEST_INDEX},
        {"test to Zero Memory", -1, zero, zero},
        {"test to Mem Copy and size to 1 MB at once", one, memCopy, memCopy},
    };

    ASSERT_TRUE(watch.waitForLoop(2, 2 * LINE_TIMEOUT_MS)) << watch.history();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Changed just after the line with count 2 showed: a restart is plain to see.
        const std::size_t mark = watch.mark();
        if (step.size >= 0) {
            ASSERT_TRUE(app.selectComboItem(IDC_SIZE_COMBO, step.size));
        }
        if (step.test >= 0) {
            ASSERT_TRUE(app.selectComboItem(IDC_TEST_COMBO, step.test));
        }

        ASSERT_TRUE(watch.waitForLoop(1, LINE_TIMEOUT_MS)) << watch.history();
        EXPECT_EQ(app.itemText(IDC_TEST_LABEL), labelOf(step.labelled));
        // A line of the old selection may still show if it was being written
        // as the list changed, but only the next one.
        const std::vector<ResultLine> lines = watch.linesSince(mark);
        ASSERT_LE(lines.size(), 2u) << watch.history();
        if (lines.size() == 2) {
            EXPECT_EQ(lines[0].loop, 3) << watch.history();
        }
        ASSERT_TRUE(watch.waitForLoop(2, LINE_TIMEOUT_MS)) << watch.history();
        EXPECT_EQ(app.itemText(IDC_TEST_LABEL), labelOf(step.labelled));
    }
}

TEST_F(QuilloryTest, PauseHoldsTheCountAndResumesIt) {
    ASSERT_TRUE(watch.waitForLoop(1, LINE_TIMEOUT_MS)) << watch.history();
    const std::size_t mark = watch.mark();
    ASSERT_TRUE(app.click(app.item(IDC_PAUSE)));
    EXPECT_TRUE(app.isChecked(IDC_PAUSE));
    ASSERT_TRUE(watch.waitForText("Pause", LINE_TIMEOUT_MS)) << watch.history();
    EXPECT_TRUE(watch.staysFor(1200)) << watch.history();

    // The cycle running at the click is shown before "Pause", perhaps too
    // briefly to be read.
    int shown = 1;
    for (const ResultLine& line : watch.linesSince(mark)) {
        shown = line.loop;
    }
    ASSERT_TRUE(app.click(app.item(IDC_PAUSE)));
    EXPECT_FALSE(app.isChecked(IDC_PAUSE));
    const auto resumed = watch.waitForNextLine(LINE_TIMEOUT_MS);
    ASSERT_TRUE(resumed) << watch.history();
    EXPECT_GT(resumed->loop, shown) << watch.history();
    EXPECT_LE(resumed->loop, shown + 2) << watch.history();
    const auto next = watch.waitForNextLine(LINE_TIMEOUT_MS);
    ASSERT_TRUE(next) << watch.history();
    EXPECT_EQ(next->loop, resumed->loop + 1) << watch.history();
}

TEST_F(QuilloryTest, InfoDialogOpensFromTheSystemMenuWhileMeasuringGoesOn) {
    ASSERT_TRUE(watch.waitForLoop(1, LINE_TIMEOUT_MS)) << watch.history();

    struct Opening {
        const char* what;
        WPARAM command;  // any id from 0x10 to 0x1F means the entry
        bool byEscape;   // else by its OK button
    };
    const Opening openings[] = {
        {"IDM_INFO, closed with OK", IDM_INFO, false},
        {"IDM_INFO | 0xF, closed with Escape", IDM_INFO | 0xF, true},
    };
    for (const Opening& opening : openings) {
        SCOPED_TRACE(opening.what);
        ASSERT_TRUE(app.postToMain(WM_SYSCOMMAND, opening.command, 0));
        const HWND info =
            waitForWindow(UI_TIMEOUT_MS, WindowQuery{INFO_CAPTION, app.uiThread(), 0, true});
        ASSERT_NE(info, nullptr) << "no visible information dialog within " << UI_TIMEOUT_MS
                                 << " ms";
        EXPECT_EQ(GetWindow(info, GW_OWNER), app.mainWindow());
        EXPECT_FALSE(IsWindowEnabled(app.mainWindow())) << "the information dialog is not modal";
        EXPECT_NE(FindWindowExA(info, nullptr, "Static", "Quillory Version 1.0"), nullptr);

        ASSERT_TRUE(watch.waitForNextLine(LINE_TIMEOUT_MS)) << watch.history();

        if (opening.byEscape) {
            pressEscape(info);
        } else {
            ASSERT_TRUE(app.click(GetDlgItem(info, IDOK)));
        }
        EXPECT_TRUE(waitUntil(UI_TIMEOUT_MS, [&] { return !IsWindow(info); }))
            << "the information dialog is still open " << UI_TIMEOUT_MS << " ms later";
        EXPECT_TRUE(IsWindowEnabled(app.mainWindow()));
        EXPECT_TRUE(IsWindow(app.mainWindow()));
    }
    ASSERT_TRUE(watch.waitForNextLine(LINE_TIMEOUT_MS)) << watch.history();
}

// At the start the focus is on the "ESC" button, and Enter presses it.
TEST_F(QuilloryTest, EnterRightAfterTheStartPressesEsc) {
    const HWND escButton = app.item(IDCANCEL);
    ASSERT_TRUE(waitUntil(UI_TIMEOUT_MS, [&] { return app.focusedWindow() == escButton; }))
        << "focus is on " << app.focusedWindow() << ", not the ESC button " << escButton;
    expectProcessEndsAfter("Enter at the start", [&] { app.postKey(escButton, VK_RETURN); });
}

// Enter goes to the hidden OK button, which does nothing, while a list or the
// Pause box has the focus; once Tab has brought the focus round to "ESC",
// Enter presses that button again.
TEST_F(QuilloryTest, EnterOnAListOrThePauseBoxKeepsTheDialogOpen) {
    ASSERT_TRUE(watch.waitForLoop(1, LINE_TIMEOUT_MS)) << watch.history();
    const HWND escButton = app.item(IDCANCEL);
    ASSERT_TRUE(waitUntil(UI_TIMEOUT_MS, [&] { return app.focusedWindow() == escButton; }));
    // The tab order, as the user goes through it from the start.
    for (int id : {IDC_SIZE_COMBO, IDC_TEST_COMBO, IDC_PAUSE}) {
        SCOPED_TRACE(id);
        const HWND control = app.item(id);
        ASSERT_TRUE(app.postKey(app.focusedWindow(), VK_TAB));
        ASSERT_TRUE(waitUntil(UI_TIMEOUT_MS, [&] { return app.focusedWindow() == control; }))
            << "the focus is on " << app.focusedWindow() << " " << UI_TIMEOUT_MS << " ms later";
        ASSERT_TRUE(app.postKey(control, VK_RETURN));
        const auto after = watch.waitForNextLine(LINE_TIMEOUT_MS);
        ASSERT_TRUE(after) << "dialog open: " << IsWindow(app.mainWindow()) << "\n"
                           << watch.history();
        EXPECT_TRUE(IsWindowVisible(app.mainWindow()));
        EXPECT_FALSE(app.isChecked(IDC_PAUSE));
    }
    ASSERT_TRUE(app.postKey(app.focusedWindow(), VK_TAB));
    ASSERT_TRUE(waitUntil(UI_TIMEOUT_MS, [&] { return app.focusedWindow() == escButton; }))
        << "focus is on " << app.focusedWindow();
    expectProcessEndsAfter("Enter on ESC after Tab", [&] { app.postKey(escButton, VK_RETURN); });
}
