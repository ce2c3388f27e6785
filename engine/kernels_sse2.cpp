// 16-byte vector passes (SSE2), in the shape of engine/vector_passes.h.
#include "engine/kernel_forms.h"

#include "engine/kernel_edges.h"

#if defined(__i386__) || defined(__x86_64__)

#include <emmintrin.h>

// Names SSE2 explicitly because 32-bit x86 builds may not have it on by default; prfchw adds the
// write-prefetch instruction.
#define VECTOR_TARGET __attribute__((target("sse2,prfchw")))

namespace {

// The narrowest lane type, with 16-byte vectors. Its functions are static and keep no state, so
// passes on several threads can use them at once.
struct Sse2Lanes {
    using Vector = __m128i;
    static constexpr std::size_t WIDTH = 16;

    VECTOR_TARGET static Vector splat(std::uint32_t word) {
        return _mm_set1_epi32(static_cast<int>(word));
    }
    // Gives the starting value for an XOR fold, since x ^ 0 is x.
    VECTOR_TARGET static Vector zero() { return _mm_setzero_si128(); }
    // For addresses that are multiples of 16. In a copy only one side can be relied on to be
    // aligned, so the other needs loadu.
    VECTOR_TARGET static Vector load(const unsigned char* p) {
        return _mm_load_si128(reinterpret_cast<const Vector*>(p));
    }
    VECTOR_TARGET static Vector loadu(const unsigned char* p) {
        return _mm_loadu_si128(reinterpret_cast<const Vector*>(p));
    }
    VECTOR_TARGET static void store(unsigned char* p, Vector v) {
        _mm_store_si128(reinterpret_cast<Vector*>(p), v);
    }
    VECTOR_TARGET static void stream(unsigned char* p, Vector v) {
        _mm_stream_si128(reinterpret_cast<Vector*>(p), v);
    }
    // Makes the streamed stores before it visible ahead of any store after it; without it another
    // thread could see a later flag before the data.
    VECTOR_TARGET static void fence() { _mm_sfence(); }
    VECTOR_TARGET static Vector xorOf(Vector a, Vector b) { return _mm_xor_si128(a, b); }
    // Reduces four lanes to one word: lanes 1, 2, 4 and 8 give 15.
    VECTOR_TARGET static std::uint32_t fold(Vector v) {
        std::uint32_t lanes[WIDTH / 4];
        _mm_storeu_si128(reinterpret_cast<Vector*>(lanes), v);
        return foldLanes(lanes, WIDTH / 4);
    }
};

}  // namespace

#include "engine/vector_passes.h"

void fillSse2(void* dest, std::uint8_t value, std::size_t bytes) {
    fillWith<Sse2Lanes, false>(dest, value, bytes);
}
void fillSse2Prefetch(void* dest, std::uint8_t value, std::size_t bytes) {
    fillWith<Sse2Lanes, true>(dest, value, bytes);
}
void copySse2(void* dest, const void* src, std::size_t bytes) {
    copyWith<Sse2Lanes, false>(dest, src, bytes);
}
void copySse2Prefetch(void* dest, const void* src, std::size_t bytes) {
    copyWith<Sse2Lanes, true>(dest, src, bytes);
}
std::uint32_t readSse2(const void* src, std::size_t bytes) {
    return readWith<Sse2Lanes, false>(src, bytes);
}
std::uint32_t readSse2Prefetch(const void* src, std::size_t bytes) {
    return readWith<Sse2Lanes, true>(src, bytes);
}
// The last "stream" choice in the table, reached when neither wider form is supported.
void streamFillSse2(void* dest, std::uint8_t value, std::size_t bytes) {
    streamFillWith<Sse2Lanes>(dest, value, bytes);
}
void streamCopySse2(void* dest, const void* src, std::size_t bytes) {
    streamCopyWith<Sse2Lanes>(dest, src, bytes);
}

#endif
