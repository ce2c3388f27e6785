/*
 * Holds one table of kernel rows, built on first use and constant after that, and answers two
 * questions about it for a given feature set: which rows can be offered, and which row a name
 * stands for. Both answers are pointers into the table, not copies. Both scans run from the front,
 * so the order of rows that share a name decides which form is used.
 */
#include "engine/kernel_family.h"

#include "engine/kernel_forms.h"

namespace {

std::vector<PassKernel> buildTable() {
    std::vector<PassKernel> table = {
        {"words", "32-bit words: rep stosl / rep movsl, as the dialog", FEATURE_NONE,
         fillWordsAnyLength, copyWordsAnyLength, readWords, &PLAIN_DOUBLES, "32-bit word loads"},
        {"libc", "the C library's memset / memcpy (read: 32-bit words)", FEATURE_NONE, fillLibc,
         copyLibc, readWords, &PLAIN_DOUBLES,
         "32-bit word loads (the C library has no read)"},
    };
#if defined(__i386__) || defined(__x86_64__)
    // The three stream rows must stay widest first, as both scans take the first one whose needs
    // are met. With AVX2 but no AVX-512 that is the 32-byte row.
    const std::vector<PassKernel> vectors = {
        {"sse2", "16-byte aligned stores", FEATURE_SSE2, fillSse2, copySse2, readSse2,
         &SSE2_DOUBLES, "16-byte aligned loads"},
        {"sse2-prefetch", "16-byte stores, write prefetch 4 KiB ahead",
         FEATURE_SSE2 | FEATURE_PREFETCHW, fillSse2Prefetch, copySse2Prefetch, readSse2Prefetch,
         &SSE2_PREFETCH_DOUBLES, "16-byte loads, read prefetch ahead"},
        {"avx2", "32-byte aligned stores", FEATURE_AVX2, fillAvx2, copyAvx2, readAvx2,
         &AVX2_DOUBLES, "32-byte aligned loads"},
        {"avx2-prefetch", "32-byte stores, write prefetch 4 KiB ahead",
         FEATURE_AVX2 | FEATURE_PREFETCHW, fillAvx2Prefetch, copyAvx2Prefetch, readAvx2Prefetch,
         &AVX2_PREFETCH_DOUBLES, "32-byte loads, read prefetch ahead"},
        {"avx512", "64-byte aligned stores", FEATURE_AVX512, fillAvx512, copyAvx512, readAvx512,
         &AVX512_DOUBLES, "64-byte aligned loads"},
        {"avx512-prefetch", "64-byte stores, write prefetch 4 KiB ahead",
         FEATURE_AVX512 | FEATURE_PREFETCHW, fillAvx512Prefetch, copyAvx512Prefetch,
         readAvx512Prefetch, &AVX512_PREFETCH_DOUBLES, "64-byte loads, read prefetch ahead"},
        // Streaming stores bypass the caches; the widest form the machine has serves.
        {"stream", "64-byte non-temporal stores", FEATURE_AVX512, streamFillAvx512,
         streamCopyAvx512, readAvx512, &AVX512_STREAM_DOUBLES,
         "64-byte aligned loads (the stores alone are non-temporal)"},
        {"stream", "32-byte non-temporal stores", FEATURE_AVX2, streamFillAvx2, streamCopyAvx2,
         readAvx2, &AVX2_STREAM_DOUBLES,
         "32-byte aligned loads (the stores alone are non-temporal)"},
        {"stream", "16-byte non-temporal stores", FEATURE_SSE2, streamFillSse2, streamCopySse2,
         readSse2, &SSE2_STREAM_DOUBLES,
         "16-byte aligned loads (the stores alone are non-temporal)"},
    };
    table.insert(table.end(), vectors.begin(), vectors.end());
#endif
    return table;
}

}  // namespace

// The local static is initialised once, even if several threads call together, and the vector
// never changes afterwards, so pointers to its rows stay valid.
const std::vector<PassKernel>& allKernels() {
    static const std::vector<PassKernel> table = buildTable();
    return table;
}

std::vector<const PassKernel*> offeredKernels(CpuFeatures features) {
    std::vector<const PassKernel*> offered;
    for (const PassKernel& kernel : allKernels()) {
        if (!hasFeatures(features, kernel.needs)) continue;
        bool named = false;
        // The names are C strings, so one side is made a std::string; a plain == would compare
        // addresses.
        for (const PassKernel* seen : offered)
            named = named || std::string(seen->name) == kernel.name;
        if (!named) offered.push_back(&kernel);
    }
    return offered;
}

// A row whose needs are not met only sets the answer to Unsupported, and the scan goes on because
// a later row may share the name. For "stream" with SSE2 alone, the first two rows set Unsupported
// and the third returns Found.
KernelLookup findKernel(const std::string& name, CpuFeatures features, const PassKernel*& found) {
    KernelLookup lookup = KernelLookup::Unknown;
    for (const PassKernel& kernel : allKernels()) {
        if (name != kernel.name) continue;
        lookup = KernelLookup::Unsupported;
        if (hasFeatures(features, kernel.needs)) {
            found = &kernel;
            return KernelLookup::Found;
        }
    }
    return lookup;
}
