// 64-byte vector passes on doubles (AVX-512F), in the shape of engine/double_passes.h.
#include "engine/double_forms.h"

#if defined(__i386__) || defined(__x86_64__)

#include <immintrin.h>

// Limits AVX-512 code to the functions that carry the attribute. The lanes and the templates of
// engine/double_passes.h must share it, or the intrinsics could not be inlined into the loops.
#define VECTOR_TARGET __attribute__((target("avx512f,prfchw")))

namespace {

struct Avx512Doubles {
    using Vector = __m512d;
    // A vector is as wide as a 64-byte cache line, so an aligned store fills a whole line. A step
    // is 256 bytes, four lines to prefetch for each buffer.
    static constexpr std::size_t WIDTH = 64;

    VECTOR_TARGET static Vector splat(double value) { return _mm512_set1_pd(value); }
    VECTOR_TARGET static Vector loadu(const unsigned char* p) {
        return _mm512_loadu_pd(reinterpret_cast<const double*>(p));
    }
    // Needs p on a 64-byte boundary. A destination 40 bytes past one takes three single doubles
    // first; one that is off a multiple of 8 goes through OneDouble throughout and never comes
    // here.
    VECTOR_TARGET static void store(unsigned char* p, Vector v) {
        _mm512_store_pd(reinterpret_cast<double*>(p), v);
    }
    // Has the same alignment need as store, and its writes stay weakly ordered until fence.
    VECTOR_TARGET static void stream(unsigned char* p, Vector v) {
        _mm512_stream_pd(reinterpret_cast<double*>(p), v);
    }
    VECTOR_TARGET static void fence() { _mm_sfence(); }
    VECTOR_TARGET static Vector add(Vector a, Vector b) { return _mm512_add_pd(a, b); }
    VECTOR_TARGET static Vector mul(Vector a, Vector b) { return _mm512_mul_pd(a, b); }
};

}  // namespace

#include "engine/double_passes.h"

const DoublePasses AVX512_DOUBLES =
    doublePassesOf<Avx512Doubles, false, false>("64-byte aligned stores of doubles");
const DoublePasses AVX512_PREFETCH_DOUBLES =
    doublePassesOf<Avx512Doubles, true, false>("64-byte stores of doubles, prefetch ahead");
const DoublePasses AVX512_STREAM_DOUBLES =
    doublePassesOf<Avx512Doubles, false, true>("64-byte non-temporal stores of doubles");

#endif
