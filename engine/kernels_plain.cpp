// The kernels every processor has: the dialog's word passes, taken as they
// are, and the C library's.
#include <cstring>

#include "engine/kernel_edges.h"
#include "engine/kernel_forms.h"
#include "engine/kernels.h"

namespace {

// The word passes take 32-bit lengths; longer buffers go in whole chunks.
constexpr std::size_t WORD_CHUNK = std::size_t{1} << 30;

inline void observe(void* p) { asm volatile("" : : "r"(p) : "memory"); }

}  // namespace

void fillWordsAnyLength(void* dest, std::uint8_t value, std::size_t bytes) {
    auto* p = static_cast<unsigned char*>(dest);
    for (; bytes > WORD_CHUNK; bytes -= WORD_CHUNK, p += WORD_CHUNK)
        fillWords(p, value, static_cast<std::uint32_t>(WORD_CHUNK));
    fillWords(p, value, static_cast<std::uint32_t>(bytes));
}

void copyWordsAnyLength(void* dest, const void* src, std::size_t bytes) {
    auto* d = static_cast<unsigned char*>(dest);
    const auto* s = static_cast<const unsigned char*>(src);
    for (; bytes > WORD_CHUNK; bytes -= WORD_CHUNK, d += WORD_CHUNK, s += WORD_CHUNK)
        copyWords(d, s, static_cast<std::uint32_t>(WORD_CHUNK));
    copyWords(d, s, static_cast<std::uint32_t>(bytes));
}

std::uint32_t readWords(const void* src, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(src);
    const std::size_t head = headBytes(p, 4, bytes);
    std::uint32_t fold = foldBytes(p, head, 0);
    const unsigned char* q = p + head;
    std::size_t left = bytes - head;
    // Two chains, so the loads are not held up by one long XOR chain.
    std::uint32_t a = 0, b = 0;
    for (; left >= 8; left -= 8, q += 8) {
        a ^= word32(q);
        b ^= word32(q + 4);
    }
    fold ^= a ^ b;
    fold = foldBytes(q, left, fold);
    return foldFromStart(fold, p);
}

void fillLibc(void* dest, std::uint8_t value, std::size_t bytes) {
    std::memset(dest, value, bytes);
    observe(dest);
}

void copyLibc(void* dest, const void* src, std::size_t bytes) {
    std::memcpy(dest, src, bytes);
    observe(dest);
}
