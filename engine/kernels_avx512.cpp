// 64-byte vector passes: aligned stores, four to a step, with byte-wise ends.
#include "engine/kernel_forms.h"

#if defined(__i386__) || defined(__x86_64__)

#include <immintrin.h>

#include "engine/kernel_edges.h"

#define AVX512_TARGET __attribute__((target("avx512f,prfchw")))

namespace {
constexpr std::size_t WIDTH = 64;
constexpr std::size_t STEP = 4 * WIDTH;  // 4 cache lines
constexpr std::size_t LINE = 64;
constexpr std::size_t WRITE_AHEAD = 4096;
constexpr std::size_t READ_AHEAD = 2048;

template <bool PREFETCH>
AVX512_TARGET void fillAvx512With(void* dest, std::uint8_t value, std::size_t bytes) {
    auto* p = static_cast<unsigned char*>(dest);
    const std::size_t head = headBytes(p, WIDTH, bytes);
    fillBytes(p, value, head);
    p += head;
    bytes -= head;
    const __m512i v = _mm512_set1_epi32(static_cast<int>(0x01010101u * value));
    for (; bytes >= STEP; bytes -= STEP, p += STEP) {
        if (PREFETCH && bytes > WRITE_AHEAD + STEP)
            for (std::size_t at = 0; at < STEP; at += LINE)
                __builtin_prefetch(p + WRITE_AHEAD + at, 1);
        auto* q = reinterpret_cast<__m512i*>(p);
        _mm512_store_si512(q, v);
        _mm512_store_si512(q + 1, v);
        _mm512_store_si512(q + 2, v);
        _mm512_store_si512(q + 3, v);
    }
    for (; bytes >= WIDTH; bytes -= WIDTH, p += WIDTH)
        _mm512_store_si512(reinterpret_cast<__m512i*>(p), v);
    fillBytes(p, value, bytes);
    asm volatile("" : : "r"(dest) : "memory");
}

template <bool PREFETCH>
AVX512_TARGET void copyAvx512With(void* dest, const void* src, std::size_t bytes) {
    auto* d = static_cast<unsigned char*>(dest);
    const auto* s = static_cast<const unsigned char*>(src);
    const std::size_t head = headBytes(d, WIDTH, bytes);
    copyBytes(d, s, head);
    d += head;
    s += head;
    bytes -= head;
    for (; bytes >= STEP; bytes -= STEP, d += STEP, s += STEP) {
        if (PREFETCH && bytes > READ_AHEAD + STEP)
            for (std::size_t at = 0; at < STEP; at += LINE)
                __builtin_prefetch(s + READ_AHEAD + at, 0);
        const auto* from = reinterpret_cast<const __m512i*>(s);
        auto* to = reinterpret_cast<__m512i*>(d);
        const __m512i a = _mm512_loadu_si512(from), b = _mm512_loadu_si512(from + 1);
        const __m512i c = _mm512_loadu_si512(from + 2), e = _mm512_loadu_si512(from + 3);
        _mm512_store_si512(to, a);
        _mm512_store_si512(to + 1, b);
        _mm512_store_si512(to + 2, c);
        _mm512_store_si512(to + 3, e);
    }
    for (; bytes >= WIDTH; bytes -= WIDTH, d += WIDTH, s += WIDTH)
        _mm512_store_si512(reinterpret_cast<__m512i*>(d),
                           _mm512_loadu_si512(reinterpret_cast<const __m512i*>(s)));
    copyBytes(d, s, bytes);
    asm volatile("" : : "r"(dest) : "memory");
}

template <bool PREFETCH>
AVX512_TARGET std::uint32_t readAvx512With(const void* src, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(src);
    const std::size_t head = headBytes(p, WIDTH, bytes);
    std::uint32_t fold = foldBytes(p, head, 0);
    p += head;
    bytes -= head;
    __m512i a = _mm512_setzero_si512(), b = a, c = a, e = a;
    for (; bytes >= STEP; bytes -= STEP, p += STEP) {
        if (PREFETCH && bytes > READ_AHEAD + STEP)
            for (std::size_t at = 0; at < STEP; at += LINE)
                __builtin_prefetch(p + READ_AHEAD + at, 0);
        const auto* q = reinterpret_cast<const __m512i*>(p);
        a = _mm512_xor_si512(a, _mm512_load_si512(q));
        b = _mm512_xor_si512(b, _mm512_load_si512(q + 1));
        c = _mm512_xor_si512(c, _mm512_load_si512(q + 2));
        e = _mm512_xor_si512(e, _mm512_load_si512(q + 3));
    }
    for (; bytes >= WIDTH; bytes -= WIDTH, p += WIDTH)
        a = _mm512_xor_si512(a, _mm512_load_si512(reinterpret_cast<const __m512i*>(p)));
    std::uint32_t lanes[16];
    _mm512_storeu_si512(lanes, _mm512_xor_si512(_mm512_xor_si512(a, b), _mm512_xor_si512(c, e)));
    fold ^= foldLanes(lanes, 16);
    fold = foldBytes(p, bytes, fold);
    return foldFromStart(fold, src);
}

}  // namespace

AVX512_TARGET void streamFillAvx512(void* dest, std::uint8_t value, std::size_t bytes) {
    auto* p = static_cast<unsigned char*>(dest);
    const std::size_t head = headBytes(p, WIDTH, bytes);
    fillBytes(p, value, head);
    p += head;
    bytes -= head;
    const __m512i v = _mm512_set1_epi32(static_cast<int>(0x01010101u * value));
    for (; bytes >= WIDTH; bytes -= WIDTH, p += WIDTH)
        _mm512_stream_si512(reinterpret_cast<__m512i*>(p), v);
    fillBytes(p, value, bytes);
    // The streamed lines are ordered before anything after the pass.
    _mm_sfence();
    asm volatile("" : : "r"(dest) : "memory");
}

AVX512_TARGET void streamCopyAvx512(void* dest, const void* src, std::size_t bytes) {
    auto* d = static_cast<unsigned char*>(dest);
    const auto* s = static_cast<const unsigned char*>(src);
    const std::size_t head = headBytes(d, WIDTH, bytes);
    copyBytes(d, s, head);
    d += head;
    s += head;
    bytes -= head;
    for (; bytes >= WIDTH; bytes -= WIDTH, d += WIDTH, s += WIDTH)
        _mm512_stream_si512(reinterpret_cast<__m512i*>(d),
                            _mm512_loadu_si512(reinterpret_cast<const __m512i*>(s)));
    copyBytes(d, s, bytes);
    _mm_sfence();
    asm volatile("" : : "r"(dest) : "memory");
}

void fillAvx512(void* dest, std::uint8_t value, std::size_t bytes) {
    fillAvx512With<false>(dest, value, bytes);
}
void fillAvx512Prefetch(void* dest, std::uint8_t value, std::size_t bytes) {
    fillAvx512With<true>(dest, value, bytes);
}
void copyAvx512(void* dest, const void* src, std::size_t bytes) {
    copyAvx512With<false>(dest, src, bytes);
}
void copyAvx512Prefetch(void* dest, const void* src, std::size_t bytes) {
    copyAvx512With<true>(dest, src, bytes);
}
std::uint32_t readAvx512(const void* src, std::size_t bytes) {
    return readAvx512With<false>(src, bytes);
}
std::uint32_t readAvx512Prefetch(const void* src, std::size_t bytes) {
    return readAvx512With<true>(src, bytes);
}

#endif
