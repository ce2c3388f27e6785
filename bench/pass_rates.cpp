// Median GB / sec. of the pass kernels beside the C library's memset and
// memcpy, with plain timing so that it builds for Windows too and can be run
// under Wine next to the terminal tool:
//   pass_rates [cycles]          (default 7 cycles of about a second each)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/catalogue.h"
#include "engine/kernels.h"
#include "engine/result_line.h"
#include "engine/worker_environment.h"

namespace {

using Pass = std::function<void(void*, const void*, std::uint32_t)>;

// GB as the result line counts them: 1,048,576,000 bytes.
double medianRate(const Pass& pass, std::uint32_t bytes, int cycles) {
    SystemEnvironment env;
    void* dest = env.obtain(bytes);
    void* src = env.obtain(bytes);
    std::vector<double> rates;
    if (dest && src) {
        for (int c = 0; c < cycles; ++c) {
            const auto start = std::chrono::steady_clock::now();
            std::uint64_t moved = 0;
            double seconds = 0;
            do {
                pass(dest, src, bytes);
                asm volatile("" : : "r"(dest) : "memory");
                moved += bytes;
                seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            } while (seconds < 1.0);
            rates.push_back(static_cast<double>(moved) / seconds / RESULT_LINE_GB);
        }
    }
    if (dest) env.release(dest);
    if (src) env.release(src);
    if (rates.empty()) return 0;
    std::sort(rates.begin(), rates.end());
    return rates[rates.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const struct {
        const char* name;
        Pass pass;
    } passes[] = {
        {"fill (kernel)",
         [](void* d, const void* s, std::uint32_t n) { runPass(Kernel::Fill, d, s, n); }},
        {"memset", [](void* d, const void*, std::uint32_t n) { std::memset(d, FILL_BYTE, n); }},
        {"copy (kernel)",
         [](void* d, const void* s, std::uint32_t n) { runPass(Kernel::Copy, d, s, n); }},
        {"memcpy", [](void* d, const void* s, std::uint32_t n) { std::memcpy(d, s, n); }},
    };
    std::printf("median GB / sec. (GB = 1,048,576,000 bytes, the result line's)\n");
    std::printf("%-14s %10s %10s\n", "", "10 MB", "100 MB");
    for (const auto& p : passes) {
        std::printf("%-14s", p.name);
        for (int mb : {10, 100})
            std::printf(" %10.2f", medianRate(p.pass, bufferBytesFor(mb), cycles));
        std::printf("\n");
    }
    return 0;
}
