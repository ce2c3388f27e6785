// Between a stop request and a write that waits for a reader who does not
// read: the request wakes the write, which gives up its line instead of
// holding the run until someone drains the pipe.
#pragma once

// Called by requestInterrupt; safe inside a signal handler.
void wakeWaitingWrites() noexcept;

#ifndef _WIN32
// Readable once a stop was requested: a write waits on it beside its
// stream. -1 before the handlers are installed.
int stopWakeDescriptor();
// Empties it again, for a request that was cleared.
void drainStopWake();
#else
// The calling thread's writes can be cancelled by a request while this
// lives; a request before it is seen by `stopRequested()` on it.
class WaitingWrite {
public:
    WaitingWrite();
    ~WaitingWrite();
    WaitingWrite(const WaitingWrite&) = delete;
    WaitingWrite& operator=(const WaitingWrite&) = delete;
};
#endif
