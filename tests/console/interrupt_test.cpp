// The system's Ctrl+C reaches runFlag through our handler.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

#include "console/interrupt.h"
#include "engine/measurement_worker.h"
#include "tests/common/wait.h"

namespace {

// The handler may run on another thread (Windows): give it time, not forever.
constexpr std::uint32_t ARRIVAL_TIMEOUT_MS = 5000;

TEST(Interrupt, CtrlCClearsRunFlagAndIsRemembered) {
    clearInterrupt();
    runFlag = 1;
    ASSERT_TRUE(installInterruptHandler());
#ifdef _WIN32
    // Started from a pipe, the program shares no console that takes events;
    // a console of its own does.
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
#else
    ASSERT_EQ(raise(SIGINT), 0);
#endif
    EXPECT_TRUE(waitUntil(ARRIVAL_TIMEOUT_MS, [] { return interruptRequested(); }))
        << "the interrupt did not arrive within " << ARRIVAL_TIMEOUT_MS << " ms";
    EXPECT_EQ(runFlag.load(), 0);
    clearInterrupt();
}

}  // namespace
