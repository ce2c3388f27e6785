// The shape of every pass on doubles, written once for all widths and for
// the plain loop: a double at a time until the destination is aligned to
// the vector, then four vectors a step (prefetching the sources and the
// destination ahead when asked), then single vectors and single doubles.
// Included by one source file per width after it defines VECTOR_TARGET
// and a lanes class of doubles whose operations all carry VECTOR_TARGET,
// as engine/vector_passes.h is, and for the same reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/double_forms.h"

#ifndef VECTOR_TARGET
#error "engine/double_passes.h needs VECTOR_TARGET"
#endif

namespace {

constexpr std::size_t DOUBLE_LINE = 64;
constexpr std::size_t DOUBLE_WRITE_AHEAD = 4096;
constexpr std::size_t DOUBLE_READ_AHEAD = 2048;

enum class DoubleOp { Scale, Add, Triad, Sum3 };

constexpr int sourcesOf(DoubleOp op) {
    return op == DoubleOp::Scale ? 1 : op == DoubleOp::Sum3 ? 3 : 2;
}

// One double, wherever it lies.
struct OneDouble {
    using Vector = double;
    static constexpr std::size_t WIDTH = 8;

    static Vector splat(double value) { return value; }
    static Vector loadu(const unsigned char* p) {
        double value;
        std::memcpy(&value, p, sizeof value);
        return value;
    }
    static void store(unsigned char* p, Vector v) { std::memcpy(p, &v, sizeof v); }
    static Vector add(Vector a, Vector b) { return a + b; }
    static Vector mul(Vector a, Vector b) { return a * b; }
};

// The operation on the lanes at byte `at` of each source, `k` the scalar.
template <class L, DoubleOp OP>
VECTOR_TARGET inline typename L::Vector combine(const unsigned char* const* s, std::size_t at,
                                                typename L::Vector k) {
    const auto b = L::loadu(s[0] + at);
    if constexpr (OP == DoubleOp::Scale)
        return L::mul(k, b);
    else if constexpr (OP == DoubleOp::Add)
        return L::add(b, L::loadu(s[1] + at));
    else if constexpr (OP == DoubleOp::Triad)
        return L::add(b, L::mul(k, L::loadu(s[1] + at)));
    else
        return L::add(L::add(b, L::loadu(s[1] + at)), L::loadu(s[2] + at));
}

template <class L, bool STREAM>
VECTOR_TARGET inline void put(unsigned char* p, typename L::Vector v) {
    if constexpr (STREAM)
        L::stream(p, v);
    else
        L::store(p, v);
}

template <class L, DoubleOp OP, bool PREFETCH, bool STREAM>
VECTOR_TARGET void doublesWith(void* dest, const void* const* sources, std::size_t count) {
    constexpr std::size_t WIDTH = L::WIDTH, STEP = 4 * WIDTH;
    constexpr int SOURCES = sourcesOf(OP);
    auto* a = static_cast<unsigned char*>(dest);
    const unsigned char* s[3] = {};
    for (int i = 0; i < SOURCES; ++i) s[i] = static_cast<const unsigned char*>(sources[i]);
    const std::size_t bytes = count * sizeof(double);
    // A destination off a double's boundary never reaches the vector's:
    // it goes a double at a time throughout.
    const std::size_t off = reinterpret_cast<std::uintptr_t>(a) % WIDTH;
    std::size_t head = off % sizeof(double) ? bytes : off ? WIDTH - off : 0;
    if (head > bytes) head = bytes;
    std::size_t at = 0;
    for (; at < head; at += sizeof(double))
        OneDouble::store(a + at, combine<OneDouble, OP>(s, at, STREAM_SCALAR));
    const auto k = L::splat(STREAM_SCALAR);
    for (; bytes - at >= STEP; at += STEP) {
        if (PREFETCH && bytes - at > DOUBLE_WRITE_AHEAD + STEP)
            for (std::size_t line = 0; line < STEP; line += DOUBLE_LINE) {
                for (int i = 0; i < SOURCES; ++i)
                    __builtin_prefetch(s[i] + at + DOUBLE_READ_AHEAD + line, 0);
                __builtin_prefetch(a + at + DOUBLE_WRITE_AHEAD + line, 1);
            }
        const auto v0 = combine<L, OP>(s, at, k), v1 = combine<L, OP>(s, at + WIDTH, k);
        const auto v2 = combine<L, OP>(s, at + 2 * WIDTH, k);
        const auto v3 = combine<L, OP>(s, at + 3 * WIDTH, k);
        put<L, STREAM>(a + at, v0);
        put<L, STREAM>(a + at + WIDTH, v1);
        put<L, STREAM>(a + at + 2 * WIDTH, v2);
        put<L, STREAM>(a + at + 3 * WIDTH, v3);
    }
    for (; bytes - at >= WIDTH; at += WIDTH) put<L, STREAM>(a + at, combine<L, OP>(s, at, k));
    for (; at < bytes; at += sizeof(double))
        OneDouble::store(a + at, combine<OneDouble, OP>(s, at, STREAM_SCALAR));
    // Streamed lines are ordered before anything after the pass.
    if constexpr (STREAM) L::fence();
    asm volatile("" : : "r"(dest) : "memory");
}

template <class L, bool PREFETCH, bool STREAM>
constexpr DoublePasses doublePassesOf(const char* detail) {
    return {detail, doublesWith<L, DoubleOp::Scale, PREFETCH, STREAM>,
            doublesWith<L, DoubleOp::Add, PREFETCH, STREAM>,
            doublesWith<L, DoubleOp::Triad, PREFETCH, STREAM>,
            doublesWith<L, DoubleOp::Sum3, PREFETCH, STREAM>};
}

}  // namespace
