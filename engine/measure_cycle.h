// One measuring cycle of the dialog's worker: passes over a buffer pair
// until the cycle's second is over or the pass budget is spent.
#pragma once

#include <cstdint>

#include "engine/catalogue.h"
#include "engine/cycle_tally.h"
#include "engine/worker_environment.h"

CycleTally measureCycle(WorkerEnvironment& env, Kernel kernel, void* dest, const void* src,
                        std::uint32_t bufferBytes, int passBudget);
