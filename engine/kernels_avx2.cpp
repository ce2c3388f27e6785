// 32-byte vector passes: aligned stores, four to a step, with byte-wise ends.
#include "engine/kernel_forms.h"

#if defined(__i386__) || defined(__x86_64__)

#include <immintrin.h>

#include "engine/kernel_edges.h"

#define AVX2_TARGET __attribute__((target("avx2,prfchw")))

namespace {
constexpr std::size_t WIDTH = 32;
constexpr std::size_t STEP = 4 * WIDTH;  // 2 cache lines
constexpr std::size_t LINE = 64;
constexpr std::size_t WRITE_AHEAD = 4096;
constexpr std::size_t READ_AHEAD = 2048;

template <bool PREFETCH>
AVX2_TARGET void fillAvx2With(void* dest, std::uint8_t value, std::size_t bytes) {
    auto* p = static_cast<unsigned char*>(dest);
    const std::size_t head = headBytes(p, WIDTH, bytes);
    fillBytes(p, value, head);
    p += head;
    bytes -= head;
    const __m256i v = _mm256_set1_epi32(static_cast<int>(0x01010101u * value));
    for (; bytes >= STEP; bytes -= STEP, p += STEP) {
        if (PREFETCH && bytes > WRITE_AHEAD + STEP)
            for (std::size_t at = 0; at < STEP; at += LINE)
                __builtin_prefetch(p + WRITE_AHEAD + at, 1);
        auto* q = reinterpret_cast<__m256i*>(p);
        _mm256_store_si256(q, v);
        _mm256_store_si256(q + 1, v);
        _mm256_store_si256(q + 2, v);
        _mm256_store_si256(q + 3, v);
    }
    for (; bytes >= WIDTH; bytes -= WIDTH, p += WIDTH)
        _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
    fillBytes(p, value, bytes);
    asm volatile("" : : "r"(dest) : "memory");
}

template <bool PREFETCH>
AVX2_TARGET void copyAvx2With(void* dest, const void* src, std::size_t bytes) {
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
        const auto* from = reinterpret_cast<const __m256i*>(s);
        auto* to = reinterpret_cast<__m256i*>(d);
        const __m256i a = _mm256_loadu_si256(from), b = _mm256_loadu_si256(from + 1);
        const __m256i c = _mm256_loadu_si256(from + 2), e = _mm256_loadu_si256(from + 3);
        _mm256_store_si256(to, a);
        _mm256_store_si256(to + 1, b);
        _mm256_store_si256(to + 2, c);
        _mm256_store_si256(to + 3, e);
    }
    for (; bytes >= WIDTH; bytes -= WIDTH, d += WIDTH, s += WIDTH)
        _mm256_store_si256(reinterpret_cast<__m256i*>(d),
                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)));
    copyBytes(d, s, bytes);
    asm volatile("" : : "r"(dest) : "memory");
}

template <bool PREFETCH>
AVX2_TARGET std::uint32_t readAvx2With(const void* src, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(src);
    const std::size_t head = headBytes(p, WIDTH, bytes);
    std::uint32_t fold = foldBytes(p, head, 0);
    p += head;
    bytes -= head;
    __m256i a = _mm256_setzero_si256(), b = a, c = a, e = a;
    for (; bytes >= STEP; bytes -= STEP, p += STEP) {
        if (PREFETCH && bytes > READ_AHEAD + STEP)
            for (std::size_t at = 0; at < STEP; at += LINE)
                __builtin_prefetch(p + READ_AHEAD + at, 0);
        const auto* q = reinterpret_cast<const __m256i*>(p);
        a = _mm256_xor_si256(a, _mm256_load_si256(q));
        b = _mm256_xor_si256(b, _mm256_load_si256(q + 1));
        c = _mm256_xor_si256(c, _mm256_load_si256(q + 2));
        e = _mm256_xor_si256(e, _mm256_load_si256(q + 3));
    }
    for (; bytes >= WIDTH; bytes -= WIDTH, p += WIDTH)
        a = _mm256_xor_si256(a, _mm256_load_si256(reinterpret_cast<const __m256i*>(p)));
    std::uint32_t lanes[8];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes),
                        _mm256_xor_si256(_mm256_xor_si256(a, b), _mm256_xor_si256(c, e)));
    fold ^= foldLanes(lanes, 8);
    fold = foldBytes(p, bytes, fold);
    return foldFromStart(fold, src);
}

}  // namespace

AVX2_TARGET void streamFillAvx2(void* dest, std::uint8_t value, std::size_t bytes) {
    auto* p = static_cast<unsigned char*>(dest);
    const std::size_t head = headBytes(p, WIDTH, bytes);
    fillBytes(p, value, head);
    p += head;
    bytes -= head;
    const __m256i v = _mm256_set1_epi32(static_cast<int>(0x01010101u * value));
    for (; bytes >= WIDTH; bytes -= WIDTH, p += WIDTH)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v);
    fillBytes(p, value, bytes);
    // The streamed lines are ordered before anything after the pass.
    _mm_sfence();
    asm volatile("" : : "r"(dest) : "memory");
}

AVX2_TARGET void streamCopyAvx2(void* dest, const void* src, std::size_t bytes) {
    auto* d = static_cast<unsigned char*>(dest);
    const auto* s = static_cast<const unsigned char*>(src);
    const std::size_t head = headBytes(d, WIDTH, bytes);
    copyBytes(d, s, head);
    d += head;
    s += head;
    bytes -= head;
    for (; bytes >= WIDTH; bytes -= WIDTH, d += WIDTH, s += WIDTH)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(d),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)));
    copyBytes(d, s, bytes);
    _mm_sfence();
    asm volatile("" : : "r"(dest) : "memory");
}

void fillAvx2(void* dest, std::uint8_t value, std::size_t bytes) {
    fillAvx2With<false>(dest, value, bytes);
}
void fillAvx2Prefetch(void* dest, std::uint8_t value, std::size_t bytes) {
    fillAvx2With<true>(dest, value, bytes);
}
void copyAvx2(void* dest, const void* src, std::size_t bytes) {
    copyAvx2With<false>(dest, src, bytes);
}
void copyAvx2Prefetch(void* dest, const void* src, std::size_t bytes) {
    copyAvx2With<true>(dest, src, bytes);
}
std::uint32_t readAvx2(const void* src, std::size_t bytes) {
    return readAvx2With<false>(src, bytes);
}
std::uint32_t readAvx2Prefetch(const void* src, std::size_t bytes) {
    return readAvx2With<true>(src, bytes);
}

#endif
