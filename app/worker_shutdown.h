// Ending the measurement worker from the UI thread without deadlocking on it.
#pragma once

#include <cstdint>

constexpr std::uint32_t WORKER_SHUTDOWN_MS = 3000;
// The process's exit code when the worker has not ended within that wait and
// the process is ended under it: not 0, so that the fault does not pass for
// a normal end.
constexpr unsigned WORKER_TIMEOUT_EXIT_CODE = 1246;

// Tells the worker to stop and waits up to timeoutMs for it to return, while
// still serving the messages other threads send to this one: the worker may
// be inside a SendMessage to a window of ours, issued just before the window
// died, and only this thread can let it go. True when the worker has ended.
bool stopWorkerServingMessages(std::uint32_t timeoutMs = WORKER_SHUTDOWN_MS);
