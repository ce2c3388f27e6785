// Bytes per second of the pass kernels beside the C library and a
// non-temporal-store variant, at every buffer size the program offers; and
// the traffic mixes of the test table on every kernel of this machine, one
// thread, at 10 MiB and 1 GiB (bytes_per_second: the bytes the tool counts,
// those written; stream_MB: read and written, in 10^6 bytes, as STREAM).
//   build/native/bench/kernel_bench --benchmark_min_time=0.5
//   build/native/bench/kernel_bench --benchmark_filter=Mix/triad
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <string>

#include "engine/catalogue.h"
#include "engine/kernel_family.h"
#include "engine/kernels.h"
#include "engine/platform/pages.h"
#include "engine/test_table.h"
#include "engine/worker_environment.h"

namespace {

// Two families of benchmarks run here. The BM_ functions hand measure a small lambda, and measure
// times it over one destination and one source held by Buffers for the whole run. The mixes
// instead take their passes from the test table: registerMixes pairs each named test with each
// offered kernel, and measureMix obtains as many buffers as the test needs. Both obtain memory
// before the timed loop and release it after.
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
    Buffers b(bufferBytesFor(static_cast<int>(state.range(0))));
    // Buffers does not check what it obtained, so either pointer may be null here.
    if (!b.dest || !b.src) {
        state.SkipWithError("no memory");
        return;
    }
    for (auto _ : state) {
        pass(b.dest, b.src, b.bytes);
        // These two calls make the written memory count as used; without them the compiler could
        // drop stores that nothing reads.
        benchmark::DoNotOptimize(b.dest);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * b.bytes);
}

// Writes whole 32-bit words only: a length of 10 would fill 8 bytes and leave 2.
void wordLoopFill(void* dest, std::uint32_t bytes) {
    auto* d = static_cast<std::uint32_t*>(dest);
    for (std::uint32_t i = 0; i < bytes / 4; ++i) d[i] = 0x37373737u;
}

#if defined(__SSE2__)
// The streaming store needs a destination aligned to 16 bytes, and a tail shorter than 16 bytes is
// left unwritten.
void streamFill(void* dest, std::uint32_t bytes) {
    const __m128i v = _mm_set1_epi8(0x37);
    auto* d = static_cast<__m128i*>(dest);
    for (std::uint32_t i = 0; i < bytes / 16; ++i) _mm_stream_si128(d + i, v);
    // Streaming stores are weakly ordered; the fence completes them within the pass that issued
    // them instead of letting them run into the next.
    _mm_sfence();
}

// The aligned load puts the same 16-byte demand on the source as the store does on the
// destination.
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
    // The source goes unused in the fills, but measure obtains it all the same, so every pass has
    // one signature.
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

// One test of the table on one kernel over a thread's buffers of
// state.range(0) MiB, every page touched before the timing.
void measureMix(benchmark::State& state, const TestRow& test, const PassKernel& kernel) {
    // The argument is in MiB: 10 shifted by 20 is 10485760 bytes.
    const auto bytes = static_cast<std::size_t>(state.range(0)) << 20;
    // Cleared first, so that the release loop can walk all slots and skip those the test did not
    // use or could not get.
    void* buffers[MAX_TEST_BUFFERS] = {};
    bool obtained = true;
    for (int b = 0; b < test.buffers; ++b) {
        buffers[b] = obtainPages(bytes);
        obtained = obtained && buffers[b];
        // Writing to the pages now keeps their first-touch faults out of the timed loop.
        if (buffers[b]) std::memset(buffers[b], 0, bytes);
    }
    if (!obtained) state.SkipWithError("no memory");
    for (auto _ : state) {
        // No pass may run on a missing buffer, yet the function must still reach the release of
        // those it did get.
        if (!obtained) break;
        benchmark::DoNotOptimize(test.pass(kernel, buffers, bytes));
        benchmark::ClobberMemory();
    }
    const auto passes = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(countedBytes(test, bytes)));
    // Counts both directions: a copy that reads and writes 10 MiB adds 20.97 MB a pass. kIsRate
    // divides the total by the elapsed time.
    state.counters["stream_MB"] = benchmark::Counter(
        passes * static_cast<double>(bytesRead(test, bytes) + bytesWritten(test, bytes)) / 1e6,
        benchmark::Counter::kIsRate);
    for (void* buffer : buffers)
        if (buffer) releasePages(buffer, bytes);
}

// Registered before main, as the macros below are.
bool registerMixes() {
    for (const char* name : {"copy", "scale", "add", "triad", "3:1"}) {
        // The benchmark's lambda keeps a reference to this row and runs long after this loop, so
        // the row must last as long as the program.
        const TestRow& test = *findTest(name);
        for (const PassKernel* kernel : offeredKernels(machineFeatures()))
            benchmark::RegisterBenchmark(
                (std::string("Mix/") + name + "/" + kernel->name).c_str(),
                [&test, kernel](benchmark::State& state) { measureMix(state, test, *kernel); })
                ->Arg(10)
                ->Arg(1024)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    return true;
}
// Initialising this constant is what calls registerMixes; the function returns a value only for
// that.
const bool MIXES_REGISTERED = registerMixes();

// Begins with an arrow because BENCHMARK yields a pointer to the registered benchmark. The numbers
// reach measure as state.range(0), which passes them to bufferBytesFor.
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

// Expands to main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
