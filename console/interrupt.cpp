#include "console/interrupt.h"

#include <atomic>

#include "engine/measurement_worker.h"

namespace {

std::atomic<int> interrupted{0};  // the signal of the first request

// A signal handler may only touch lock-free atomics.
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

void requestInterrupt(int signal) noexcept {
    // In this order: whoever sets runFlag to 1 for the next selection and then
    // reads `interrupted` cannot miss the request.
    int none = 0;
    interrupted.compare_exchange_strong(none, signal > 0 ? signal : SIGNAL_INT);
    runFlag.store(0);
}

bool interruptRequested() { return interrupted.load() != 0; }

int interruptSignal() { return interrupted.load(); }

void clearInterrupt() { interrupted.store(0); }
