#include "engine/cpu_features.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

constexpr std::uint32_t LEAF1_EDX_SSE2 = 1u << 26;
constexpr std::uint32_t LEAF1_ECX_OSXSAVE = 1u << 27;
constexpr std::uint32_t LEAF1_ECX_AVX = 1u << 28;
constexpr std::uint32_t LEAF7_EBX_AVX2 = 1u << 5;
constexpr std::uint32_t LEAF7_EBX_AVX512F = 1u << 16;
constexpr std::uint32_t EXTENDED1_ECX_PREFETCHW = 1u << 8;
// XCR0: the SSE and AVX halves of the YMM registers; the opmask registers
// and both halves of the upper ZMM state.
constexpr std::uint64_t XCR0_YMM = 0x6;
constexpr std::uint64_t XCR0_ZMM = 0xE0;

}  // namespace

CpuFeatures featuresFrom(const CpuidFacts& facts) {
    CpuFeatures features = FEATURE_NONE;
    if (facts.maxLeaf < 1) return features;
    if (facts.leaf1Edx & LEAF1_EDX_SSE2) features |= FEATURE_SSE2;
    // A processor feature counts only when the system saves its registers
    // across a thread switch.
    const bool osSaves = (facts.leaf1Ecx & LEAF1_ECX_OSXSAVE) != 0;
    const bool ymm =
        osSaves && (facts.leaf1Ecx & LEAF1_ECX_AVX) && (facts.xcr0 & XCR0_YMM) == XCR0_YMM;
    const bool zmm = ymm && (facts.xcr0 & XCR0_ZMM) == XCR0_ZMM;
    if (facts.maxLeaf >= 7) {
        if (ymm && (facts.leaf7Ebx & LEAF7_EBX_AVX2)) features |= FEATURE_AVX2;
        if (zmm && (facts.leaf7Ebx & LEAF7_EBX_AVX512F)) features |= FEATURE_AVX512;
    }
    if (facts.maxExtendedLeaf >= 0x80000001u && (facts.extended1Ecx & EXTENDED1_ECX_PREFETCHW))
        features |= FEATURE_PREFETCHW;
    return features;
}

#if defined(__i386__) || defined(__x86_64__)

CpuidFacts readCpuid() {
    CpuidFacts facts;
    unsigned a = 0, b = 0, c = 0, d = 0;
    facts.maxLeaf = __get_cpuid_max(0, nullptr);
    if (facts.maxLeaf >= 1 && __get_cpuid(1, &a, &b, &c, &d)) {
        facts.leaf1Ecx = c;
        facts.leaf1Edx = d;
    }
    if (facts.maxLeaf >= 7 && __get_cpuid_count(7, 0, &a, &b, &c, &d)) facts.leaf7Ebx = b;
    facts.maxExtendedLeaf = __get_cpuid_max(0x80000000u, nullptr);
    if (facts.maxExtendedLeaf >= 0x80000001u && __get_cpuid(0x80000001u, &a, &b, &c, &d))
        facts.extended1Ecx = c;
    if (facts.leaf1Ecx & LEAF1_ECX_OSXSAVE) {
        // XGETBV by its bytes, so that no function needs the xsave target.
        unsigned lo = 0, hi = 0;
        asm volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(lo), "=d"(hi) : "c"(0));
        facts.xcr0 = (static_cast<std::uint64_t>(hi) << 32) | lo;
    }
    return facts;
}

#else

CpuidFacts readCpuid() { return CpuidFacts{}; }

#endif

CpuFeatures machineFeatures() {
    static const CpuFeatures features = featuresFrom(readCpuid());
    return features;
}
