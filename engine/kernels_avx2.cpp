// 32-byte vector passes (AVX2), in the shape of engine/vector_passes.h.
#include "engine/kernel_forms.h"

#include "engine/kernel_edges.h"

#if defined(__i386__) || defined(__x86_64__)

#include <immintrin.h>

// Enables AVX2 function by function, so the rest of the program can be built for older processors.
// The intrinsics below compile only inside functions that carry this target or an equal build
// setting.
#define VECTOR_TARGET __attribute__((target("avx2,prfchw")))

namespace {

// The 32-byte operations as a stateless type, handed to the pass templates as a parameter so that
// one loop shape serves each vector width.
struct Avx2Lanes {
    using Vector = __m256i;
    // In bytes: eight 32-bit lanes, and also the alignment that load, store and stream require.
    static constexpr std::size_t WIDTH = 32;

    VECTOR_TARGET static Vector splat(std::uint32_t word) {
        return _mm256_set1_epi32(static_cast<int>(word));
    }
    VECTOR_TARGET static Vector zero() { return _mm256_setzero_si256(); }
    // The address must be a multiple of 32, or the instruction faults; loadu takes any address.
    VECTOR_TARGET static Vector load(const unsigned char* p) {
        return _mm256_load_si256(reinterpret_cast<const Vector*>(p));
    }
    VECTOR_TARGET static Vector loadu(const unsigned char* p) {
        return _mm256_loadu_si256(reinterpret_cast<const Vector*>(p));
    }
    VECTOR_TARGET static void store(unsigned char* p, Vector v) {
        _mm256_store_si256(reinterpret_cast<Vector*>(p), v);
    }
    // A non-temporal store, weakly ordered against other stores, so a pass needs fence() after its
    // last one.
    VECTOR_TARGET static void stream(unsigned char* p, Vector v) {
        _mm256_stream_si256(reinterpret_cast<Vector*>(p), v);
    }
    VECTOR_TARGET static void fence() { _mm_sfence(); }
    VECTOR_TARGET static Vector xorOf(Vector a, Vector b) { return _mm256_xor_si256(a, b); }
    // XORs the eight lanes into one word. The array is only sure of 4-byte alignment, hence the
    // unaligned store.
    VECTOR_TARGET static std::uint32_t fold(Vector v) {
        std::uint32_t lanes[WIDTH / 4];
        _mm256_storeu_si256(reinterpret_cast<Vector*>(lanes), v);
        return foldLanes(lanes, WIDTH / 4);
    }
};

}  // namespace

#include "engine/vector_passes.h"

// There is no feature check here; the `needs` field of the table row is what keeps this off
// processors without AVX2.
void fillAvx2(void* dest, std::uint8_t value, std::size_t bytes) {
    fillWith<Avx2Lanes, false>(dest, value, bytes);
}
// The second template argument is the only difference from the plain form: true selects
// prefetching.
void fillAvx2Prefetch(void* dest, std::uint8_t value, std::size_t bytes) {
    fillWith<Avx2Lanes, true>(dest, value, bytes);
}
void copyAvx2(void* dest, const void* src, std::size_t bytes) {
    copyWith<Avx2Lanes, false>(dest, src, bytes);
}
void copyAvx2Prefetch(void* dest, const void* src, std::size_t bytes) {
    copyWith<Avx2Lanes, true>(dest, src, bytes);
}
std::uint32_t readAvx2(const void* src, std::size_t bytes) {
    return readWith<Avx2Lanes, false>(src, bytes);
}
std::uint32_t readAvx2Prefetch(const void* src, std::size_t bytes) {
    return readWith<Avx2Lanes, true>(src, bytes);
}
void streamFillAvx2(void* dest, std::uint8_t value, std::size_t bytes) {
    streamFillWith<Avx2Lanes>(dest, value, bytes);
}
void streamCopyAvx2(void* dest, const void* src, std::size_t bytes) {
    streamCopyWith<Avx2Lanes>(dest, src, bytes);
}

#endif
