#include "console/interrupt.h"

#include <atomic>

#include "engine/measurement_worker.h"

namespace {

std::atomic<int> interrupted{0};

// A signal handler may only touch lock-free atomics.
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

void requestInterrupt() noexcept {
    // In this order: whoever sets runFlag to 1 for the next selection and then
    // reads `interrupted` cannot miss the request.
    interrupted.store(1);
    runFlag.store(0);
}

bool interruptRequested() { return interrupted.load() != 0; }

void clearInterrupt() { interrupted.store(0); }
