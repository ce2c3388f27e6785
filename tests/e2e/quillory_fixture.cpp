/*
 * Starts the program before each test and, afterwards, turns what the watch gathered over the
 * whole run into failures. A test body runs only once the main window was found, because a fatal
 * failure in SetUp skips it, while TearDown still runs.
 */
#include "tests/e2e/quillory_fixture.h"

#include <cstdio>

void QuilloryTest::SetUp() {
    std::string error;
    ASSERT_TRUE(app.launch(e2eConfig().exePath, error)) << error;
    ASSERT_TRUE(app.waitForMainWindow(START_TIMEOUT_MS, MAIN_TITLE))
        << "no visible window titled \"" << MAIN_TITLE << "\" within " << START_TIMEOUT_MS
        << " ms; program still running: " << app.running();
}

void QuilloryTest::TearDown() {
    // A last read takes in a change since the test's own last poll, before the lists are checked.
    watch.poll();
    EXPECT_TRUE(watch.malformed().empty()) << "a text that is no result line showed";
    EXPECT_TRUE(watch.inconsistent().empty())
        << "a GB figure does not match its byte figure / (1000 * 2^20)";
    EXPECT_FALSE(watch.clearedAfterAResult()) << "the result line was cleared";
    EXPECT_TRUE(noMemoryLineAllowed || watch.noMemory().empty())
        << "a \"Not enough memory\" line showed, though no size chosen here can run short";
    // Failures from the checks just above count too, so their history is printed as well.
    if (HasFailure()) {
        std::printf("%s\n", watch.history().c_str());
    }
}

void QuilloryTest::expectProcessEndsAfter(const std::string& how,
                                          const std::function<void()>& close) {
    // Taken before close(), so the time that call needs is part of the figure.
    const DWORD start = GetTickCount();
    close();
    DWORD waited = 0;
    const bool ended = app.waitForExit(EXIT_TIMEOUT_MS, waited);
    const DWORD elapsed = GetTickCount() - start;
    EXPECT_TRUE(ended) << how << ": the process still runs " << elapsed << " ms later";
    if (ended) {
        std::printf("[ timing ] %s: process ended %lu ms later (exit code %lu)\n", how.c_str(),
                    static_cast<unsigned long>(elapsed),
                    static_cast<unsigned long>(app.exitCode()));
        RecordProperty("close_ms", static_cast<int>(elapsed));
    }
}

void QuilloryTest::pressEscape(HWND dialog) {
    const HWND focus = app.focusedWindow();
    // IsChild is false for the dialog itself, hence the separate comparison.
    const bool inDialog = focus != nullptr && (focus == dialog || IsChild(dialog, focus));
    ASSERT_TRUE(app.postKey(inDialog ? focus : dialog, VK_ESCAPE));
}
