/*
 * Checks the path from raw CPUID and XCR0 values to usable features, and from features to the
 * kernels offered. Invented register values stand in for real processors, so the results do not
 * depend on the machine running the tests. featuresFrom turns them into a feature set;
 * offeredKernels lists what such a set allows, and findKernel looks up one name and tells an
 * unknown kernel from an unsupported one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/case_name.h"
#include "engine/cpu_features.h"
#include "engine/kernel_family.h"

namespace {

// SSE2 is a bit of leaf 1 EDX, while OSXSAVE and AVX are in ECX of that leaf. The next line has
// two bits of leaf 7 EBX, then one of extended leaf 1 ECX. The masks are only meaningful in their
// own register.
constexpr std::uint32_t SSE2 = 1u << 26, OSXSAVE = 1u << 27, AVX = 1u << 28;
constexpr std::uint32_t AVX2 = 1u << 5, AVX512F = 1u << 16, PREFETCHW = 1u << 8;
// XCR0 tells which registers the system saves on a task switch. ZMM_STATE is YMM_STATE plus bits 5
// to 7, so it also allows AVX2.
constexpr std::uint64_t YMM_STATE = 0x7, ZMM_STATE = 0xE7;

// A processor of this generation, with the system's register state as given.
CpuidFacts processor(std::uint64_t xcr0, std::uint32_t leaf7 = AVX2 | AVX512F) {
    CpuidFacts f;
    f.maxLeaf = 0xD;
    f.leaf1Edx = SSE2;
    f.leaf1Ecx = OSXSAVE | AVX;
    f.leaf7Ebx = leaf7;
    f.maxExtendedLeaf = 0x80000008u;
    f.extended1Ecx = PREFETCHW;
    f.xcr0 = xcr0;
    return f;
}

struct FactsCase {
    const char* why;
    CpuidFacts facts;
    CpuFeatures features;
};

void PrintTo(const FactsCase& c, std::ostream* out) { *out << c.why; }

class Features : public testing::TestWithParam<FactsCase> {};

TEST_P(Features, FollowFromTheProcessorAndTheSystem) {
    EXPECT_EQ(featuresFrom(GetParam().facts), GetParam().features) << GetParam().why;
}

CpuidFacts withoutOsxsave() {
    CpuidFacts f = processor(ZMM_STATE);
    // XCR0 still claims full ZMM state here, so the case fails if that value is used without
    // looking at OSXSAVE first.
    f.leaf1Ecx &= ~OSXSAVE;
    return f;
}

CpuidFacts oldLeaves() {
    CpuidFacts f = processor(ZMM_STATE);
    // Both maxima lie just below the leaves needed, 7 and 0x80000001, while the feature bits stay
    // set. Code that skips the maximum check would report AVX2 and PREFETCHW.
    f.maxLeaf = 6;
    f.maxExtendedLeaf = 0x80000000u;
    return f;
}

const CpuFeatures ALL = FEATURE_SSE2 | FEATURE_AVX2 | FEATURE_AVX512 | FEATURE_PREFETCHW;

// With XCR0 at 0x3 both AVX2 and AVX-512 go, though the chip has them, while SSE2 and PREFETCHW
// stay because they need no YMM state.
INSTANTIATE_TEST_SUITE_P(
    Cases, Features,
    testing::Values(
        FactsCase{"everything enabled", processor(ZMM_STATE), ALL},
        FactsCase{"system saves no ZMM state", processor(YMM_STATE), ALL & ~FEATURE_AVX512},
        FactsCase{"system saves no YMM state", processor(0x3), FEATURE_SSE2 | FEATURE_PREFETCHW},
        FactsCase{"no OSXSAVE: XCR0 is not to be trusted", withoutOsxsave(),
                  FEATURE_SSE2 | FEATURE_PREFETCHW},
        FactsCase{"no AVX-512 on the chip", processor(ZMM_STATE, AVX2), ALL & ~FEATURE_AVX512},
        FactsCase{"leaves beyond the maximum are not read", oldLeaves(), FEATURE_SSE2},
        FactsCase{"no CPUID at all", CpuidFacts{}, FEATURE_NONE}),
    NameFromWhy());

std::vector<std::string> namesOf(const std::vector<const PassKernel*>& kernels) {
    std::vector<std::string> names;
    for (const PassKernel* k : kernels) names.push_back(std::string(k->name) + ":" + k->detail);
    return names;
}

std::vector<std::string> offeredNames(CpuFeatures features) {
    std::vector<std::string> names;
    for (const PassKernel* k : offeredKernels(features)) names.push_back(k->name);
    return names;
}

TEST(KernelSelection, OffersWhatTheProcessorHasAndOneStreamOfTheWidestWidth) {
    using V = std::vector<std::string>;
    // The parentheses around V{...} are needed: the preprocessor would take the commas between the
    // braces as separators of macro arguments. The comparison covers order as well as content.
    EXPECT_EQ(offeredNames(FEATURE_NONE), (V{"words", "libc"}));
    EXPECT_EQ(offeredNames(FEATURE_SSE2), (V{"words", "libc", "sse2", "stream"}));
    EXPECT_EQ(offeredNames(FEATURE_SSE2 | FEATURE_AVX2 | FEATURE_PREFETCHW),
              (V{"words", "libc", "sse2", "sse2-prefetch", "avx2", "avx2-prefetch", "stream"}));
    EXPECT_EQ(offeredNames(ALL), (V{"words", "libc", "sse2", "sse2-prefetch", "avx2",
                                    "avx2-prefetch", "avx512", "avx512-prefetch", "stream"}));

    const PassKernel* stream = nullptr;
    // Several kernels share the name "stream", and the features decide which one is found: 32-byte
    // stores with AVX2, 64-byte stores once AVX-512 is there. ASSERT stops the test before
    // `stream` is dereferenced after a failed lookup.
    ASSERT_EQ(findKernel("stream", FEATURE_SSE2 | FEATURE_AVX2, stream), KernelLookup::Found);
    EXPECT_EQ(std::string(stream->detail), "32-byte non-temporal stores");
    ASSERT_EQ(findKernel("stream", ALL, stream), KernelLookup::Found);
    EXPECT_EQ(std::string(stream->detail), "64-byte non-temporal stores");
    EXPECT_EQ(namesOf(offeredKernels(ALL)).back(), "stream:64-byte non-temporal stores");
}

struct LookupCase {
    const char* name;
    CpuFeatures features;
    KernelLookup lookup;
};

// "Avx2PrefetchIsUnsupported", "EmptyNameIsUnknown".
std::string lookupName(const LookupCase& c) {
    // Indexed by the enum's value, so the texts have to follow the order of KernelLookup. The
    // outcome is part of the name because "avx2-prefetch" and "avx512" each occur twice, with
    // different results.
    static const char* const OUTCOMES[] = {"is found", "is unknown", "is unsupported"};
    const std::string name = *c.name ? c.name : "empty name";
    return caseName(name + " " + OUTCOMES[static_cast<int>(c.lookup)]);
}

void PrintTo(const LookupCase& c, std::ostream* out) { *out << lookupName(c); }

class KernelLookups : public testing::TestWithParam<LookupCase> {};

TEST_P(KernelLookups, RefuseWhatTheMachineLacksAndWhatDoesNotExist) {
    const LookupCase c = GetParam();
    const PassKernel* found = nullptr;
    EXPECT_EQ(findKernel(c.name, c.features, found), c.lookup) << c.name;
    if (c.lookup == KernelLookup::Found) {
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(std::string(found->name), c.name);
        // The kernel's own needs are checked against the features given, so a lookup cannot pass
        // by returning a kernel this processor could not run.
        EXPECT_TRUE(hasFeatures(c.features, found->needs));
    } else {
        // A refused lookup must leave the pointer as it was, here null.
        EXPECT_EQ(found, nullptr);
    }
}

// "avx2-prefetch" needs both of its features, so AVX2 alone gives Unsupported. "AVX2" is unknown
// even with all features, since names are matched by case, and "auto" is not the name of a kernel.
INSTANTIATE_TEST_SUITE_P(
    Cases, KernelLookups,
    testing::Values(LookupCase{"words", FEATURE_NONE, KernelLookup::Found},
                    LookupCase{"libc", FEATURE_NONE, KernelLookup::Found},
                    LookupCase{"sse2", FEATURE_NONE, KernelLookup::Unsupported},
                    LookupCase{"stream", FEATURE_NONE, KernelLookup::Unsupported},
                    LookupCase{"avx2-prefetch", FEATURE_AVX2, KernelLookup::Unsupported},
                    LookupCase{"avx2-prefetch", FEATURE_AVX2 | FEATURE_PREFETCHW,
                               KernelLookup::Found},
                    LookupCase{"avx512", FEATURE_SSE2 | FEATURE_AVX2, KernelLookup::Unsupported},
                    LookupCase{"avx512", ALL, KernelLookup::Found},
                    LookupCase{"auto", ALL, KernelLookup::Unknown},
                    LookupCase{"AVX2", ALL, KernelLookup::Unknown},
                    LookupCase{"", ALL, KernelLookup::Unknown}),
    [](const testing::TestParamInfo<LookupCase>& p) { return lookupName(p.param); });

}  // namespace
