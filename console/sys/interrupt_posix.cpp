#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <initializer_list>

#include "console/sys/interrupt.h"
#include "console/sys/interrupt_wake.h"

namespace {

// Both ends non-blocking: the handler never waits on a full pipe, and a
// drain ends when it is empty.
int wakePipe[2] = {-1, -1};

extern "C" void onInterrupt(int signal) { requestInterrupt(signal); }

void openWakePipe() {
    int ends[2];
    if (wakePipe[0] >= 0 || pipe(ends) != 0) return;
    for (int i = 0; i < 2; ++i) {
        // Above the standard streams: with one of them closed, the pipe
        // would otherwise take its number and the tool's lines would go in.
        wakePipe[i] = fcntl(ends[i], F_DUPFD_CLOEXEC, 3);
        close(ends[i]);
        if (wakePipe[i] >= 0) fcntl(wakePipe[i], F_SETFL, fcntl(wakePipe[i], F_GETFL) | O_NONBLOCK);
    }
    if (wakePipe[0] < 0 || wakePipe[1] < 0) {
        for (int& fd : wakePipe) {
            if (fd >= 0) close(fd);
            fd = -1;
        }
    }
}

}  // namespace

void wakeWaitingWrites() noexcept {
    if (wakePipe[1] < 0) return;
    const int saved = errno;  // a handler must leave errno as it found it
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = write(wakePipe[1], &byte, 1);
    errno = saved;
}

int stopWakeDescriptor() { return wakePipe[0]; }

void drainStopWake() {
    char bytes[64];
    while (wakePipe[0] >= 0 && read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

bool installInterruptHandler() {
    // Before any handler: a signal must find the pipe ready.
    openWakePipe();
    bool installed = true;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        // Ignored by whoever started us (nohup, a background job): stays ignored.
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        // No SA_RESETHAND: tools such as timeout(1) deliver a signal twice, and
        // the second one must not cut off the summary. No SA_RESTART either: a
        // sleep ends early, and a write waiting for a reader returns to
        // look at the request.
        action.sa_flags = 0;
        if (sigaction(signal, &action, nullptr) != 0) installed = false;
    }
    return installed;
}
