#include <signal.h>

#include "console/interrupt.h"

namespace {

extern "C" void onInterrupt(int) { requestInterrupt(); }

}  // namespace

bool installInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESETHAND: tools such as timeout(1) deliver SIGINT twice, and the
    // second one must not cut off the summary.
    action.sa_flags = 0;
    return sigaction(SIGINT, &action, nullptr) == 0;
}
