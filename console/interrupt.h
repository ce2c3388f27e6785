// Ctrl+C: the measurement ends through runFlag at its next check, and the run
// knows it was asked to stop so that it prints its summary and exits 130.
#pragma once

// Installs the system's Ctrl+C handler. False if the system refused.
bool installInterruptHandler();

// What the handler does; safe inside a signal handler or a console control
// handler thread.
void requestInterrupt() noexcept;

bool interruptRequested();

// For tests that simulate several runs in one process.
void clearInterrupt();
