/*
 * Supplies pairs of fill and copy loops and, in referenceLoops, lists those the given CPU features
 * allow. The target attributes let each vector loop use its instruction set whatever the build's
 * general flags, so a loop may be called only after its feature check. Callers reach the loops
 * through the pointers in the returned entries. The vector loops use aligned loads and stores, so
 * buffers must be aligned to the vector width.
 */
#include "bench/reference_loops.h"

#include <cstring>

#include "engine/catalogue.h"

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

void libcFill(void* d, std::size_t n) { std::memset(d, FILL_BYTE, n); }
void libcCopy(void* d, const void* s, std::size_t n) { std::memcpy(d, s, n); }

#if defined(__i386__) || defined(__x86_64__)

// Writes whole 32-byte vectors only: a length of 100 gives three, and the last 4 bytes stay as
// they were.
__attribute__((target("avx2"))) void avx2Fill(void* d, std::size_t n) {
    const __m256i v = _mm256_set1_epi8(static_cast<char>(FILL_BYTE));
    auto* p = static_cast<__m256i*>(d);
    for (std::size_t i = 0; i < n / 32; ++i) _mm256_store_si256(p + i, v);
}

__attribute__((target("avx2"))) void avx2Copy(void* d, const void* s, std::size_t n) {
    auto* to = static_cast<__m256i*>(d);
    const auto* from = static_cast<const __m256i*>(s);
    for (std::size_t i = 0; i < n / 32; ++i)
        _mm256_store_si256(to + i, _mm256_load_si256(from + i));
}

// The best single-core loop measured here before: a write prefetch 4 KiB
// ahead of the stores, a read prefetch 2 KiB ahead of the loads.
__attribute__((target("avx2,prfchw"))) void avx2PrefetchFill(void* d, std::size_t n) {
    const __m256i v = _mm256_set1_epi8(static_cast<char>(FILL_BYTE));
    auto* p = static_cast<char*>(d);
    // Each step writes a full 64 bytes, so the length must be a multiple of 64.
    for (std::size_t at = 0; at < n; at += 64) {
        // The test keeps the hint inside the buffer: with 8192 bytes the last one is issued at
        // offset 4032, for offset 8128.
        if (at + 4096 < n) __builtin_prefetch(p + at + 4096, 1);
        _mm256_store_si256(reinterpret_cast<__m256i*>(p + at), v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(p + at + 32), v);
    }
}

__attribute__((target("avx2,prfchw"))) void avx2PrefetchCopy(void* d, const void* s,
                                                             std::size_t n) {
    auto* to = static_cast<char*>(d);
    const auto* from = static_cast<const char*>(s);
    for (std::size_t at = 0; at < n; at += 64) {
        // Here the hint is for reading the source; the destination gets none.
        if (at + 2048 < n) __builtin_prefetch(from + at + 2048, 0);
        const __m256i a = _mm256_load_si256(reinterpret_cast<const __m256i*>(from + at));
        const __m256i b = _mm256_load_si256(reinterpret_cast<const __m256i*>(from + at + 32));
        _mm256_store_si256(reinterpret_cast<__m256i*>(to + at), a);
        _mm256_store_si256(reinterpret_cast<__m256i*>(to + at + 32), b);
    }
}

__attribute__((target("avx512f"))) void streamFill512(void* d, std::size_t n) {
    // The multiplication repeats the byte in all four bytes of the word: 0x12 would become
    // 0x12121212.
    const __m512i v = _mm512_set1_epi32(0x01010101 * FILL_BYTE);
    auto* p = static_cast<__m512i*>(d);
    for (std::size_t i = 0; i < n / 64; ++i) _mm512_stream_si512(p + i, v);
    // Orders the streaming stores before later ones, so that a pass includes the wait for them.
    _mm_sfence();
}

__attribute__((target("avx512f"))) void streamCopy512(void* d, const void* s, std::size_t n) {
    auto* to = static_cast<__m512i*>(d);
    const auto* from = static_cast<const __m512i*>(s);
    // Load and store both need 64-byte alignment, twice what the 256-bit loops ask for.
    for (std::size_t i = 0; i < n / 64; ++i)
        _mm512_stream_si512(to + i, _mm512_load_si512(from + i));
    _mm_sfence();
}

__attribute__((target("avx2"))) void streamFill256(void* d, std::size_t n) {
    const __m256i v = _mm256_set1_epi8(static_cast<char>(FILL_BYTE));
    auto* p = static_cast<__m256i*>(d);
    for (std::size_t i = 0; i < n / 32; ++i) _mm256_stream_si256(p + i, v);
    _mm_sfence();
}

__attribute__((target("avx2"))) void streamCopy256(void* d, const void* s, std::size_t n) {
    auto* to = static_cast<__m256i*>(d);
    const auto* from = static_cast<const __m256i*>(s);
    for (std::size_t i = 0; i < n / 32; ++i)
        _mm256_stream_si256(to + i, _mm256_load_si256(from + i));
    _mm_sfence();
}

#endif

}  // namespace

std::vector<ReferenceLoop> referenceLoops(CpuFeatures features) {
    // The C library pair needs no CPU feature, so the list is never empty.
    std::vector<ReferenceLoop> loops = {{"ref-libc", FEATURE_NONE, libcFill, libcCopy}};
#if defined(__i386__) || defined(__x86_64__)
    // The order matters: the wider streaming loop must stand before the narrower one for the
    // selection below to prefer it.
    const ReferenceLoop vectors[] = {
        {"ref-avx2", FEATURE_AVX2, avx2Fill, avx2Copy},
        {"ref-avx2-pfw", FEATURE_AVX2 | FEATURE_PREFETCHW, avx2PrefetchFill, avx2PrefetchCopy},
        {"ref-stream512", FEATURE_AVX512, streamFill512, streamCopy512},
        {"ref-stream256", FEATURE_AVX2, streamFill256, streamCopy256},
    };
    bool streamed = false;
    for (const ReferenceLoop& loop : vectors) {
        // Running a loop on a CPU without its instructions would end in an illegal instruction, so
        // it is not listed at all.
        if (!hasFeatures(features, loop.needs)) continue;
        // One streaming loop: the widest.
        const bool stream = std::strncmp(loop.name, "ref-stream", 10) == 0;
        // With AVX-512 and AVX2 both present, ref-stream512 is taken and ref-stream256 passed
        // over; with AVX2 alone, ref-stream256 is the one listed.
        if (stream && streamed) continue;
        streamed = streamed || stream;
        loops.push_back(loop);
    }
#endif
    return loops;
}
