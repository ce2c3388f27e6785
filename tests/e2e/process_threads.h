// Holds a thread of another process still from outside, as a debugger
// would: for the tests that need a worker that does not end.
#pragma once

#include <windows.h>

// Suspends the thread of `processId`, other than `exceptThread`, that has
// used the most processor time so far (a measuring worker burns it without
// pause). Returns its id, or 0 when there is none or it cannot be held.
DWORD suspendBusiestThread(DWORD processId, DWORD exceptThread);
