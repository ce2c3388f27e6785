#include "app/bench_application.h"

#include "app/bench_dialog.h"
#include "app/worker_shutdown.h"

bool BenchApplication::startInstance() {
    // The controls' look comes from the manifest (common controls version 6),
    // whose classes Application::run has registered before this call.
    BenchDialog dialog;
    setMainWindow(&dialog);
    dialog.runModal();
    setMainWindow(nullptr);
    // The window is gone, but the worker may still be finishing a cycle
    // against this object.
    if (!dialog.finishWorker()) {
        // It did not return in time: end the process before the object goes,
        // and say so in the exit code.
        ExitProcess(WORKER_TIMEOUT_EXIT_CODE);
    }
    return false;
}
