// 64-byte vector passes (AVX-512F), in the shape of engine/vector_passes.h.
#include "engine/kernel_forms.h"

#include "engine/kernel_edges.h"

#if defined(__i386__) || defined(__x86_64__)

#include <immintrin.h>

// Asks for the AVX-512 foundation set only, so the operations below must stay within it; an
// intrinsic from another AVX-512 extension would not compile under this target.
#define VECTOR_TARGET __attribute__((target("avx512f,prfchw")))

namespace {

// The 64-byte counterpart of the other lane types. It must offer the same member names, because
// the shared pass templates reach the vectors through them.
struct Avx512Lanes {
    using Vector = __m512i;
    // One vector covers a whole 64-byte cache line, or sixteen 32-bit lanes.
    static constexpr std::size_t WIDTH = 64;

    // The intrinsic takes a signed int; the cast keeps the bit pattern, so a word such as
    // 0xFFFFFFFF fills the lanes unchanged.
    VECTOR_TARGET static Vector splat(std::uint32_t word) {
        return _mm512_set1_epi32(static_cast<int>(word));
    }
    VECTOR_TARGET static Vector zero() { return _mm512_setzero_si512(); }
    VECTOR_TARGET static Vector load(const unsigned char* p) {
        return _mm512_load_si512(reinterpret_cast<const Vector*>(p));
    }
    VECTOR_TARGET static Vector loadu(const unsigned char* p) {
        return _mm512_loadu_si512(reinterpret_cast<const Vector*>(p));
    }
    // Needs a 64-byte aligned address, which is why unaligned buffer ends have to be handled apart
    // from the vector loop.
    VECTOR_TARGET static void store(unsigned char* p, Vector v) {
        _mm512_store_si512(reinterpret_cast<Vector*>(p), v);
    }
    VECTOR_TARGET static void stream(unsigned char* p, Vector v) {
        _mm512_stream_si512(reinterpret_cast<Vector*>(p), v);
    }
    VECTOR_TARGET static void fence() { _mm_sfence(); }
    VECTOR_TARGET static Vector xorOf(Vector a, Vector b) { return _mm512_xor_si512(a, b); }
    // Lane order does not matter to XOR. Sixteen equal lanes cancel in pairs and give 0, so a
    // buffer filled with one value can fold to 0 although it was read in full.
    VECTOR_TARGET static std::uint32_t fold(Vector v) {
        std::uint32_t lanes[WIDTH / 4];
        _mm512_storeu_si512(lanes, v);
        return foldLanes(lanes, WIDTH / 4);
    }
};

}  // namespace

#include "engine/vector_passes.h"

void fillAvx512(void* dest, std::uint8_t value, std::size_t bytes) {
    fillWith<Avx512Lanes, false>(dest, value, bytes);
}
void fillAvx512Prefetch(void* dest, std::uint8_t value, std::size_t bytes) {
    fillWith<Avx512Lanes, true>(dest, value, bytes);
}
void copyAvx512(void* dest, const void* src, std::size_t bytes) {
    copyWith<Avx512Lanes, false>(dest, src, bytes);
}
void copyAvx512Prefetch(void* dest, const void* src, std::size_t bytes) {
    copyWith<Avx512Lanes, true>(dest, src, bytes);
}
// Also serves as the read pass of the 64-byte "stream" row, which has its own forms only for fill
// and copy.
std::uint32_t readAvx512(const void* src, std::size_t bytes) {
    return readWith<Avx512Lanes, false>(src, bytes);
}
std::uint32_t readAvx512Prefetch(const void* src, std::size_t bytes) {
    return readWith<Avx512Lanes, true>(src, bytes);
}
void streamFillAvx512(void* dest, std::uint8_t value, std::size_t bytes) {
    streamFillWith<Avx512Lanes>(dest, value, bytes);
}
void streamCopyAvx512(void* dest, const void* src, std::size_t bytes) {
    streamCopyWith<Avx512Lanes>(dest, src, bytes);
}

#endif
