#include <signal.h>

#include <initializer_list>

#include "console/sys/interrupt.h"

namespace {

extern "C" void onInterrupt(int signal) { requestInterrupt(signal); }

}  // namespace

bool installInterruptHandler() {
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
        // sleep ends early, and writes retry by themselves.
        action.sa_flags = 0;
        if (sigaction(signal, &action, nullptr) != 0) installed = false;
    }
    return installed;
}
