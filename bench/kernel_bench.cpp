// Bytes per second of the pass kernels beside the C library and a
// non-temporal-store variant, at every buffer size the program offers.
//   build/native/bench/kernel_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/catalogue.h"
#include "engine/kernels.h"
#include "engine/worker_environment.h"

namespace {

// One destination and one source of equal length, held for a whole benchmark run. Either pointer
// may be null after construction, so measure checks both before the first pass.
class Buffers {
public:
    explicit Buffers(std::uint32_t length) : bytes(length) {
        dest = env.obtain(length);
        src = env.obtain(length);
    }
    ~Buffers() {
        env.release(dest);
        env.release(src);
    }
    SystemEnvironment env;
    std::uint32_t bytes;
    void* dest;
    void* src;
};

template <typename Pass>
void measure(benchmark::State& state, Pass pass) {
    // The argument given by SIZES arrives as range(0) and sets the buffer length. Allocation stays
    // outside the timed loop.
    Buffers b(bufferBytesFor(static_cast<int>(state.range(0))));
    if (!b.dest || !b.src) {
        state.SkipWithError("no memory");
        return;
    }
    for (auto _ : state) {
        pass(b.dest, b.src, b.bytes);
        // These two lines make the compiler treat the buffer as read after each pass; otherwise it
        // could drop stores whose result nobody uses.
        benchmark::DoNotOptimize(b.dest);
        benchmark::ClobberMemory();
    }
    // Counts each destination byte once, so a copy is credited with what it writes, not with reads
    // plus writes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * b.bytes);
}

// Stores one 32-bit word per step and leaves a tail shorter than a word unwritten: 4099 bytes give
// 1024 words, or 4096 bytes.
void wordLoopFill(void* dest, std::uint32_t bytes) {
    auto* d = static_cast<std::uint32_t*>(dest);
    for (std::uint32_t i = 0; i < bytes / 4; ++i) d[i] = 0x37373737u;
}

#if defined(__SSE2__)
// The destination must be 16-byte aligned, as the streaming store faults otherwise. Only whole
// 16-byte blocks are written.
void streamFill(void* dest, std::uint32_t bytes) {
    const __m128i v = _mm_set1_epi8(0x37);
    auto* d = static_cast<__m128i*>(dest);
    for (std::uint32_t i = 0; i < bytes / 16; ++i) _mm_stream_si128(d + i, v);
    // Streaming stores are weakly ordered; the fence orders them before any later store and keeps
    // that cost inside the timed pass.
    _mm_sfence();
}

// Both pointers need 16-byte alignment, the source because of the aligned load.
void streamCopy(void* dest, const void* src, std::uint32_t bytes) {
    auto* d = static_cast<__m128i*>(dest);
    const auto* s = static_cast<const __m128i*>(src);
    for (std::uint32_t i = 0; i < bytes / 16; ++i) _mm_stream_si128(d + i, _mm_load_si128(s + i));
    _mm_sfence();
}
#endif

void BM_KernelFill(benchmark::State& s) {
    measure(s, [](void* d, const void* r, std::uint32_t n) { runPass(Kernel::Fill, d, r, n); });
}
void BM_KernelZero(benchmark::State& s) {
    measure(s, [](void* d, const void* r, std::uint32_t n) { runPass(Kernel::Zero, d, r, n); });
}
void BM_KernelCopy(benchmark::State& s) {
    measure(s, [](void* d, const void* r, std::uint32_t n) { runPass(Kernel::Copy, d, r, n); });
}
void BM_Memset(benchmark::State& s) {
    measure(s, [](void* d, const void*, std::uint32_t n) { std::memset(d, FILL_BYTE, n); });
}
void BM_Memcpy(benchmark::State& s) {
    measure(s, [](void* d, const void* r, std::uint32_t n) { std::memcpy(d, r, n); });
}
void BM_WordLoopFill(benchmark::State& s) {
    measure(s, [](void* d, const void*, std::uint32_t n) { wordLoopFill(d, n); });
}
#if defined(__SSE2__)
void BM_StreamFill(benchmark::State& s) {
    measure(s, [](void* d, const void*, std::uint32_t n) { streamFill(d, n); });
}
void BM_StreamCopy(benchmark::State& s) {
    measure(s, [](void* d, const void* r, std::uint32_t n) { streamCopy(d, r, n); });
}
#endif

// Each Arg registers a separate run of the benchmark, so one BENCHMARK line yields four results.
#define SIZES ->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_KernelFill) SIZES;
BENCHMARK(BM_Memset) SIZES;
BENCHMARK(BM_WordLoopFill) SIZES;
BENCHMARK(BM_KernelZero) SIZES;
BENCHMARK(BM_KernelCopy) SIZES;
BENCHMARK(BM_Memcpy) SIZES;
#if defined(__SSE2__)
BENCHMARK(BM_StreamFill) SIZES;
BENCHMARK(BM_StreamCopy) SIZES;
#endif

}  // namespace

BENCHMARK_MAIN();
