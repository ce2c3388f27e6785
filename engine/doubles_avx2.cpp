// 32-byte vector passes on doubles (AVX2), in the shape of engine/double_passes.h.
#include "engine/double_forms.h"

#if defined(__i386__) || defined(__x86_64__)

#include <immintrin.h>

// Must stand before engine/double_passes.h is included, which refuses to compile without it. The
// target applies to the functions that carry it and not to the whole unit, so the build needs no
// AVX2 flag.
#define VECTOR_TARGET __attribute__((target("avx2,prfchw")))

namespace {

struct Avx2Doubles {
    using Vector = __m256d;
    // Four vectors make a step of 128 bytes, so the prefetching loop asks for two 64-byte lines of
    // each buffer a step.
    static constexpr std::size_t WIDTH = 32;

    VECTOR_TARGET static Vector splat(double value) { return _mm256_set1_pd(value); }
    VECTOR_TARGET static Vector loadu(const unsigned char* p) {
        return _mm256_loadu_pd(reinterpret_cast<const double*>(p));
    }
    // Faults unless p is a multiple of 32, which the single doubles at the start of doublesWith
    // ensure: a destination 8 bytes past a boundary gets 24 bytes, three doubles, first.
    VECTOR_TARGET static void store(unsigned char* p, Vector v) {
        _mm256_store_pd(reinterpret_cast<double*>(p), v);
    }
    VECTOR_TARGET static void stream(unsigned char* p, Vector v) {
        _mm256_stream_pd(reinterpret_cast<double*>(p), v);
    }
    // Non-temporal stores are weakly ordered, so doublesWith calls this once after its last one.
    VECTOR_TARGET static void fence() { _mm_sfence(); }
    VECTOR_TARGET static Vector add(Vector a, Vector b) { return _mm256_add_pd(a, b); }
    VECTOR_TARGET static Vector mul(Vector a, Vector b) { return _mm256_mul_pd(a, b); }
};

}  // namespace

#include "engine/double_passes.h"

const DoublePasses AVX2_DOUBLES =
    doublePassesOf<Avx2Doubles, false, false>("32-byte aligned stores of doubles");
const DoublePasses AVX2_PREFETCH_DOUBLES =
    doublePassesOf<Avx2Doubles, true, false>("32-byte stores of doubles, prefetch ahead");
const DoublePasses AVX2_STREAM_DOUBLES =
    doublePassesOf<Avx2Doubles, false, true>("32-byte non-temporal stores of doubles");

#endif
