// 16-byte vector passes on doubles (SSE2), in the shape of engine/double_passes.h.
#include "engine/double_forms.h"

#if defined(__i386__) || defined(__x86_64__)

#include <emmintrin.h>

// Needed on 32-bit x86 too, where a compiler may not assume SSE2 by default. It comes before
// engine/double_passes.h, whose templates are compiled under it.
#define VECTOR_TARGET __attribute__((target("sse2,prfchw")))

namespace {

struct Sse2Doubles {
    using Vector = __m128d;
    // A step of four vectors is 64 bytes, exactly one line to prefetch for each buffer.
    static constexpr std::size_t WIDTH = 16;

    VECTOR_TARGET static Vector splat(double value) { return _mm_set1_pd(value); }
    VECTOR_TARGET static Vector loadu(const unsigned char* p) {
        return _mm_loadu_pd(reinterpret_cast<const double*>(p));
    }
    // Faults when p is not a multiple of 16. For a destination aligned to 8 bytes, at most one
    // single double goes ahead of the vectors.
    VECTOR_TARGET static void store(unsigned char* p, Vector v) {
        _mm_store_pd(reinterpret_cast<double*>(p), v);
    }
    VECTOR_TARGET static void stream(unsigned char* p, Vector v) {
        _mm_stream_pd(reinterpret_cast<double*>(p), v);
    }
    VECTOR_TARGET static void fence() { _mm_sfence(); }
    VECTOR_TARGET static Vector add(Vector a, Vector b) { return _mm_add_pd(a, b); }
    VECTOR_TARGET static Vector mul(Vector a, Vector b) { return _mm_mul_pd(a, b); }
};

}  // namespace

#include "engine/double_passes.h"

// The two flags are PREFETCH, then STREAM. The extern declaration in engine/double_forms.h gives
// this const external linkage; without it the name would be local to this unit.
const DoublePasses SSE2_DOUBLES =
    doublePassesOf<Sse2Doubles, false, false>("16-byte aligned stores of doubles");
const DoublePasses SSE2_PREFETCH_DOUBLES =
    doublePassesOf<Sse2Doubles, true, false>("16-byte stores of doubles, prefetch ahead");
const DoublePasses SSE2_STREAM_DOUBLES =
    doublePassesOf<Sse2Doubles, false, true>("16-byte non-temporal stores of doubles");

#endif
