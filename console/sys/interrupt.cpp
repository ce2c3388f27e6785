#include "console/sys/interrupt.h"

#include <atomic>

#include "console/sys/interrupt_wake.h"

namespace {

std::atomic<int> interrupted{0};  // the signal of the first request
std::atomic<int> running{0};
std::atomic<bool> stopping{false};

// A signal handler may only touch lock-free atomics.
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void requestInterrupt(int signal) noexcept {
    // In this order: whoever sets the run flag to 1 for the next selection and
    // then reads `interrupted` cannot miss the request.
    int none = 0;
    interrupted.compare_exchange_strong(none, signal > 0 ? signal : SIGNAL_INT);
    stopping.store(true);
    running.store(0);
    wakeWaitingWrites();
}

std::atomic<int>& consoleRunFlag() { return running; }

const std::atomic<bool>& stopToken() { return stopping; }

bool interruptRequested() { return interrupted.load() != 0; }

int interruptSignal() { return interrupted.load(); }

void clearInterrupt() {
    interrupted.store(0);
    stopping.store(false);
}
