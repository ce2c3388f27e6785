// What the processor offers and the operating system has enabled, as the
// kernels need it: one bit per feature a kernel can require.
#pragma once

#include <cstdint>

using CpuFeatures = unsigned;

constexpr CpuFeatures FEATURE_NONE = 0;
constexpr CpuFeatures FEATURE_SSE2 = 1u << 0;
constexpr CpuFeatures FEATURE_AVX2 = 1u << 1;       // with the YMM state saved by the system
constexpr CpuFeatures FEATURE_AVX512 = 1u << 2;     // AVX-512F, with the ZMM state saved
constexpr CpuFeatures FEATURE_PREFETCHW = 1u << 3;  // the write prefetch

// The raw answers of CPUID and XGETBV that the features follow from.
struct CpuidFacts {
    std::uint32_t maxLeaf = 0;
    std::uint32_t leaf1Ecx = 0;
    std::uint32_t leaf1Edx = 0;
    std::uint32_t leaf7Ebx = 0;
    std::uint32_t maxExtendedLeaf = 0;
    std::uint32_t extended1Ecx = 0;
    std::uint64_t xcr0 = 0;  // read only when the system says it may be (OSXSAVE)
};

CpuFeatures featuresFrom(const CpuidFacts& facts);

// This processor's answers; all zero where there is no CPUID.
CpuidFacts readCpuid();

// featuresFrom(readCpuid()), asked once.
CpuFeatures machineFeatures();

inline bool hasFeatures(CpuFeatures offered, CpuFeatures needed) {
    return (offered & needed) == needed;
}
