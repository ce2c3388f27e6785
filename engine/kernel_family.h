// The terminal's kernels: each a name, the processor features it needs,
// its forms of the three elementary passes (fill or zero, copy, read) and
// its passes on doubles, of which the test table's passes are made. The dialog's word
// kernel is one of them, as "words"; which others a machine has is decided
// at run time, so one program runs on every processor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "engine/cpu_features.h"
#include "engine/double_forms.h"

using FillPass = void (*)(void* dest, std::uint8_t value, std::size_t bytes);
using CopyPass = void (*)(void* dest, const void* src, std::size_t bytes);
// Folds every byte into a value, so no read can be left out; the fold is
// the XOR of the buffer's 32-bit words, counted from its first byte.
using ReadPass = std::uint32_t (*)(const void* src, std::size_t bytes);

struct PassKernel {
    const char* name;    // what --kernel takes; several forms may share one
    const char* detail;  // what it does, for the list and the record
    CpuFeatures needs;
    FillPass fill;
    CopyPass copy;
    ReadPass read;
    const DoublePasses* doubles;
    const char* readDetail;  // what its read pass does, for the read test's record
};

// Every form, in the order of the list; a name's forms widest first.
const std::vector<PassKernel>& allKernels();

// The forms this machine can run, one per name (the widest it has).
std::vector<const PassKernel*> offeredKernels(CpuFeatures features);

enum class KernelLookup { Found, Unknown, Unsupported };

// `found` is set only when the name is known and the machine has it.
KernelLookup findKernel(const std::string& name, CpuFeatures features, const PassKernel*& found);
