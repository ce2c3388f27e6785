// The system's stop requests reach runFlag through our handlers, and the
// first one is the one remembered.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

#include <chrono>
#include <thread>

#include "console/sys/interrupt.h"
#include "engine/measurement_worker.h"

namespace {

// The handler may run on another thread (Windows): give it time, not forever.
bool interruptArrives() {
    for (int i = 0; i < 500 && !interruptRequested(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return interruptRequested();
}

#ifdef _WIN32

TEST(Interrupt, CtrlCClearsRunFlagAndIsRemembered) {
    clearInterrupt();
    consoleRunFlag() = 1;
    ASSERT_TRUE(installInterruptHandler());
    // Started from a pipe, the program shares no console that takes events;
    // a console of its own does.
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    EXPECT_TRUE(interruptArrives());
    EXPECT_EQ(interruptSignal(), SIGNAL_INT);
    EXPECT_EQ(consoleRunFlag().load(), 0);
    clearInterrupt();
}

// Wine raises no Ctrl+Break; the handler is given one directly.
TEST(Interrupt, CtrlBreakStopsTheRunLikeCtrlC) {
    clearInterrupt();
    consoleRunFlag() = 1;
    EXPECT_TRUE(handleConsoleEvent(CTRL_BREAK_EVENT));
    EXPECT_EQ(interruptSignal(), SIGNAL_BREAK);
    EXPECT_EQ(consoleRunFlag().load(), 0);
    clearInterrupt();
    EXPECT_FALSE(handleConsoleEvent(7));
    EXPECT_FALSE(interruptRequested());
}

TEST(Interrupt, EveryEventThatEndsAConsoleProgramStopsTheRun) {
    EXPECT_EQ(signalForConsoleEvent(CTRL_C_EVENT), SIGNAL_INT);
    EXPECT_EQ(signalForConsoleEvent(CTRL_BREAK_EVENT), SIGNAL_BREAK);
    EXPECT_EQ(signalForConsoleEvent(CTRL_CLOSE_EVENT), SIGNAL_HUP);
    EXPECT_EQ(signalForConsoleEvent(CTRL_LOGOFF_EVENT), SIGNAL_TERM);
    EXPECT_EQ(signalForConsoleEvent(CTRL_SHUTDOWN_EVENT), SIGNAL_TERM);
    EXPECT_EQ(signalForConsoleEvent(7), 0);
}

#else

TEST(Interrupt, SigintSigtermAndSighupClearRunFlagAndAreRemembered) {
    ASSERT_TRUE(installInterruptHandler());
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        clearInterrupt();
        consoleRunFlag() = 1;
        ASSERT_EQ(raise(signal), 0);
        EXPECT_TRUE(interruptArrives()) << signal;
        EXPECT_EQ(interruptSignal(), signal);
        EXPECT_EQ(consoleRunFlag().load(), 0);
    }
    EXPECT_EQ(SIGNAL_INT, SIGINT);
    EXPECT_EQ(SIGNAL_TERM, SIGTERM);
    EXPECT_EQ(SIGNAL_HUP, SIGHUP);
    clearInterrupt();
}

TEST(Interrupt, ASignalIgnoredFromTheStartStaysIgnored) {
    // As nohup leaves SIGHUP: the run goes on through a hang-up.
    signal(SIGHUP, SIG_IGN);
    ASSERT_TRUE(installInterruptHandler());
    clearInterrupt();
    ASSERT_EQ(raise(SIGHUP), 0);
    EXPECT_FALSE(interruptRequested());
    signal(SIGHUP, SIG_DFL);
}

#endif

TEST(Interrupt, TheFirstRequestIsTheOneRemembered) {
    clearInterrupt();
    requestInterrupt(SIGNAL_TERM);
    requestInterrupt(SIGNAL_INT);
    EXPECT_EQ(interruptSignal(), SIGNAL_TERM);
    clearInterrupt();
    EXPECT_FALSE(interruptRequested());
    EXPECT_EQ(interruptSignal(), 0);
}

}  // namespace
