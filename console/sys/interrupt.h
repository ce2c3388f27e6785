// Requests to stop: Ctrl+C, SIGTERM and SIGHUP (on Windows Ctrl+C, Ctrl+Break
// and a closed console window). The measurement ends through the terminal's
// own tokens at its next check (the dialog's runFlag is not the terminal's),
// and the run knows which signal ended it, so that it prints its summary and
// exits with 128 + the signal's number.
#pragma once

#include <atomic>

constexpr int SIGNAL_HUP = 1;
constexpr int SIGNAL_INT = 2;
constexpr int SIGNAL_TERM = 15;
constexpr int SIGNAL_BREAK = 21;  // Ctrl+Break, as the Windows C runtime numbers it

// Installs the system's handlers. False if the system refused one.
bool installInterruptHandler();

// What the handlers do; safe inside a signal handler or a console control
// handler thread. The first request is the one the run reports.
void requestInterrupt(int signal = SIGNAL_INT) noexcept;

bool interruptRequested();

// The terminal's run flag for the dialog's worker loop: 1 while a selection
// runs; a request sets it to 0.
std::atomic<int>& consoleRunFlag();
// The team runner's stop token: set by a request, cleared with it.
const std::atomic<bool>& stopToken();
// The signal of the first request; 0 when there was none.
int interruptSignal();

// For tests that simulate several runs in one process.
void clearInterrupt();

#ifdef _WIN32
// The signal a console control event stands for; 0 for one left to the system.
int signalForConsoleEvent(unsigned long event);
// What the console control handler does with an event: false leaves it to
// the system. After a close it waits for the run to end the process.
bool handleConsoleEvent(unsigned long event);
#endif
