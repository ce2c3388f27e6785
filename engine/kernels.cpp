#include "engine/kernels.h"

#include <cstring>

namespace {

// Keeps the optimiser from treating a pass nobody reads as a dead store.
inline void observe(void* p) { asm volatile("" : : "r"(p) : "memory"); }

}  // namespace

// The string instructions are the fastest 32-bit-word form measured on x86
// (see the kernel benchmark); elsewhere the C library does the same job.
#if defined(__i386__) || defined(__x86_64__)

void fillWords(void* dest, std::uint8_t value, std::uint32_t bytes) {
    const std::uint32_t word = 0x01010101u * value;
    std::size_t count = bytes / 4;
    asm volatile("cld; rep stosl" : "+D"(dest), "+c"(count) : "a"(word) : "memory");
    observe(dest);
}

void copyWords(void* dest, const void* src, std::uint32_t bytes) {
    std::size_t count = bytes / 4;
    asm volatile("cld; rep movsl" : "+D"(dest), "+S"(src), "+c"(count) : : "memory");
    observe(dest);
}

#else

void fillWords(void* dest, std::uint8_t value, std::uint32_t bytes) {
    std::memset(dest, value, bytes & ~3u);
    observe(dest);
}

void copyWords(void* dest, const void* src, std::uint32_t bytes) {
    std::memcpy(dest, src, bytes & ~3u);
    observe(dest);
}

#endif

void runPass(Kernel kernel, void* dest, const void* src, std::uint32_t bytes) {
    switch (kernel) {
    case Kernel::Fill: fillWords(dest, FILL_BYTE, bytes); break;
    case Kernel::Zero: fillWords(dest, 0, bytes); break;
    case Kernel::Copy: copyWords(dest, src, bytes); break;
    }
}
