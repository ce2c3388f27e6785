// The few operating-system services the engine needs. One source file per
// system implements them; nothing else in the engine includes system headers.
#pragma once

#include <cstdint>

// Milliseconds since an arbitrary start, wrapping at 32 bits.
std::uint32_t tickCount();

// Sleeps for ms milliseconds; 0 only yields the processor.
void sleepMs(std::uint32_t ms);

// Starts a detached thread running proc(arg); its return value is the
// thread's exit code where the system keeps one. False if no thread started.
bool startDetachedThread(unsigned (*proc)(void*), void* arg);
