// 16-byte vector passes: aligned stores, four to a step, with byte-wise ends.
#include "engine/kernel_forms.h"

#if defined(__i386__) || defined(__x86_64__)

#include <emmintrin.h>

#include "engine/kernel_edges.h"

#define SSE2_TARGET __attribute__((target("sse2,prfchw")))

namespace {
constexpr std::size_t WIDTH = 16;
constexpr std::size_t STEP = 4 * WIDTH;  // one cache line
constexpr std::size_t WRITE_AHEAD = 4096;
constexpr std::size_t READ_AHEAD = 2048;

template <bool PREFETCH>
SSE2_TARGET void fillSse2With(void* dest, std::uint8_t value, std::size_t bytes) {
    auto* p = static_cast<unsigned char*>(dest);
    const std::size_t head = headBytes(p, WIDTH, bytes);
    fillBytes(p, value, head);
    p += head;
    bytes -= head;
    const __m128i v = _mm_set1_epi8(static_cast<char>(value));
    for (; bytes >= STEP; bytes -= STEP, p += STEP) {
        if (PREFETCH && bytes > WRITE_AHEAD + STEP) __builtin_prefetch(p + WRITE_AHEAD, 1);
        auto* q = reinterpret_cast<__m128i*>(p);
        _mm_store_si128(q, v);
        _mm_store_si128(q + 1, v);
        _mm_store_si128(q + 2, v);
        _mm_store_si128(q + 3, v);
    }
    for (; bytes >= WIDTH; bytes -= WIDTH, p += WIDTH)
        _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
    fillBytes(p, value, bytes);
    asm volatile("" : : "r"(dest) : "memory");
}

template <bool PREFETCH>
SSE2_TARGET void copySse2With(void* dest, const void* src, std::size_t bytes) {
    auto* d = static_cast<unsigned char*>(dest);
    const auto* s = static_cast<const unsigned char*>(src);
    const std::size_t head = headBytes(d, WIDTH, bytes);
    copyBytes(d, s, head);
    d += head;
    s += head;
    bytes -= head;
    for (; bytes >= STEP; bytes -= STEP, d += STEP, s += STEP) {
        if (PREFETCH && bytes > READ_AHEAD + STEP) __builtin_prefetch(s + READ_AHEAD, 0);
        const auto* from = reinterpret_cast<const __m128i*>(s);
        auto* to = reinterpret_cast<__m128i*>(d);
        const __m128i a = _mm_loadu_si128(from), b = _mm_loadu_si128(from + 1);
        const __m128i c = _mm_loadu_si128(from + 2), e = _mm_loadu_si128(from + 3);
        _mm_store_si128(to, a);
        _mm_store_si128(to + 1, b);
        _mm_store_si128(to + 2, c);
        _mm_store_si128(to + 3, e);
    }
    for (; bytes >= WIDTH; bytes -= WIDTH, d += WIDTH, s += WIDTH)
        _mm_store_si128(reinterpret_cast<__m128i*>(d),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
    copyBytes(d, s, bytes);
    asm volatile("" : : "r"(dest) : "memory");
}

template <bool PREFETCH>
SSE2_TARGET std::uint32_t readSse2With(const void* src, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(src);
    const std::size_t head = headBytes(p, WIDTH, bytes);
    std::uint32_t fold = foldBytes(p, head, 0);
    p += head;
    bytes -= head;
    __m128i a = _mm_setzero_si128(), b = a, c = a, e = a;
    for (; bytes >= STEP; bytes -= STEP, p += STEP) {
        if (PREFETCH && bytes > READ_AHEAD + STEP) __builtin_prefetch(p + READ_AHEAD, 0);
        const auto* q = reinterpret_cast<const __m128i*>(p);
        a = _mm_xor_si128(a, _mm_load_si128(q));
        b = _mm_xor_si128(b, _mm_load_si128(q + 1));
        c = _mm_xor_si128(c, _mm_load_si128(q + 2));
        e = _mm_xor_si128(e, _mm_load_si128(q + 3));
    }
    for (; bytes >= WIDTH; bytes -= WIDTH, p += WIDTH)
        a = _mm_xor_si128(a, _mm_load_si128(reinterpret_cast<const __m128i*>(p)));
    std::uint32_t lanes[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes),
                     _mm_xor_si128(_mm_xor_si128(a, b), _mm_xor_si128(c, e)));
    fold ^= foldLanes(lanes, 4);
    fold = foldBytes(p, bytes, fold);
    return foldFromStart(fold, src);
}

}  // namespace

SSE2_TARGET void streamFillSse2(void* dest, std::uint8_t value, std::size_t bytes) {
    auto* p = static_cast<unsigned char*>(dest);
    const std::size_t head = headBytes(p, WIDTH, bytes);
    fillBytes(p, value, head);
    p += head;
    bytes -= head;
    const __m128i v = _mm_set1_epi8(static_cast<char>(value));
    for (; bytes >= WIDTH; bytes -= WIDTH, p += WIDTH)
        _mm_stream_si128(reinterpret_cast<__m128i*>(p), v);
    fillBytes(p, value, bytes);
    // The streamed lines are ordered before anything after the pass.
    _mm_sfence();
    asm volatile("" : : "r"(dest) : "memory");
}

SSE2_TARGET void streamCopySse2(void* dest, const void* src, std::size_t bytes) {
    auto* d = static_cast<unsigned char*>(dest);
    const auto* s = static_cast<const unsigned char*>(src);
    const std::size_t head = headBytes(d, WIDTH, bytes);
    copyBytes(d, s, head);
    d += head;
    s += head;
    bytes -= head;
    for (; bytes >= WIDTH; bytes -= WIDTH, d += WIDTH, s += WIDTH)
        _mm_stream_si128(reinterpret_cast<__m128i*>(d),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
    copyBytes(d, s, bytes);
    _mm_sfence();
    asm volatile("" : : "r"(dest) : "memory");
}

void fillSse2(void* dest, std::uint8_t value, std::size_t bytes) {
    fillSse2With<false>(dest, value, bytes);
}
void fillSse2Prefetch(void* dest, std::uint8_t value, std::size_t bytes) {
    fillSse2With<true>(dest, value, bytes);
}
void copySse2(void* dest, const void* src, std::size_t bytes) {
    copySse2With<false>(dest, src, bytes);
}
void copySse2Prefetch(void* dest, const void* src, std::size_t bytes) {
    copySse2With<true>(dest, src, bytes);
}
std::uint32_t readSse2(const void* src, std::size_t bytes) {
    return readSse2With<false>(src, bytes);
}
std::uint32_t readSse2Prefetch(const void* src, std::size_t bytes) {
    return readSse2With<true>(src, bytes);
}

#endif
