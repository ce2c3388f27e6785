// The system's Ctrl+C reaches runFlag through our handler.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

#include <chrono>
#include <thread>

#include "console/interrupt.h"
#include "engine/measurement_worker.h"

namespace {

// The handler may run on another thread (Windows): give it time, not forever.
bool interruptArrives() {
    for (int i = 0; i < 500 && !interruptRequested(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return interruptRequested();
}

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
    EXPECT_TRUE(interruptArrives());
    EXPECT_EQ(runFlag.load(), 0);
    clearInterrupt();
}

}  // namespace
