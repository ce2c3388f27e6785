// The benchmark's own loops, written apart from the engine's kernels so
// the comparison is against something Quillory did not write for itself:
// the C library, plain vector stores (with and without a write prefetch)
// and streaming stores. Buffers are page aligned; lengths whole pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/cpu_features.h"

struct ReferenceLoop {
    const char* name;
    CpuFeatures needs;
    void (*fill)(void* dest, std::size_t bytes);
    void (*copy)(void* dest, const void* src, std::size_t bytes);
};

// The loops this machine can run.
std::vector<ReferenceLoop> referenceLoops(CpuFeatures features);
