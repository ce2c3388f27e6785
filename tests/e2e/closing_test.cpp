// The other ways the user has to close the dialog (Escape is part of the
// start-up test, Enter on the first focus the Enter tests) end the whole
// program while the measurement is running.
#include "tests/e2e/quillory_fixture.h"

namespace {

enum class CloseBy { EscButton, CloseBox, EscapeWhilePaused };

struct CloseCase {
    const char* name;
    CloseBy by;
};

const CloseCase CLOSE_CASES[] = {
    {"EscButton", CloseBy::EscButton},
    {"CloseBox", CloseBy::CloseBox},
    {"EscapeWhilePaused", CloseBy::EscapeWhilePaused},
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

class ClosingTest : public QuilloryTest, public testing::WithParamInterface<CloseCase> {};

}  // namespace

TEST_P(ClosingTest, EndsTheProcess) {
    ASSERT_TRUE(watch.waitForLoop(1, LINE_TIMEOUT_MS)) << watch.history();
    switch (GetParam().by) {
    case CloseBy::EscButton:
        expectProcessEndsAfter("ESC button", [&] { app.click(app.item(IDCANCEL)); });
        break;
    case CloseBy::CloseBox:
        // What the caption's close button sends.
        expectProcessEndsAfter("close box", [&] { app.postToMain(WM_SYSCOMMAND, SC_CLOSE, 0); });
        break;
    case CloseBy::EscapeWhilePaused:
        // The worker then sits in its pause wait, not in a measuring cycle.
        ASSERT_TRUE(app.click(app.item(IDC_PAUSE)));
        ASSERT_TRUE(watch.waitForText("Pause", LINE_TIMEOUT_MS)) << watch.history();
        expectProcessEndsAfter("Escape while paused", [&] { pressEscape(app.mainWindow()); });
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosingTest, testing::ValuesIn(CLOSE_CASES),
                         [](const testing::TestParamInfo<CloseCase>& param) {
                             return std::string(param.param.name);
                         });
