// The passes on 64-bit doubles behind the tests that compute as STREAM
// does, one set for each kernel form: a = s*b (scale), a = b + c (add),
// a = b + s*c (triad) and a = b + c + d (three streams read, one written).
// Each runs over whole doubles counted from the first byte of every
// buffer, whatever the buffers' alignment.
#pragma once

#include <cstddef>

// STREAM's scalar. With sources holding whole numbers below 2^50 every
// result is exact, so each form gives the same bits.
constexpr double STREAM_SCALAR = 3.0;

// dest[i] from sources[0][i], sources[1][i]... for i below `count`.
using DoublePass = void (*)(void* dest, const void* const* sources, std::size_t count);

struct DoublePasses {
    const char* detail;  // what the form runs, for the record
    DoublePass scale;
    DoublePass add;
    DoublePass triad;
    DoublePass sum3;
};

// The compiler's loop, for every processor.
extern const DoublePasses PLAIN_DOUBLES;

#if defined(__i386__) || defined(__x86_64__)
// Aligned stores a vector wide; the Prefetch forms prefetch the sources
// and the destination ahead, the Stream forms store past the caches.
extern const DoublePasses SSE2_DOUBLES;
extern const DoublePasses SSE2_PREFETCH_DOUBLES;
extern const DoublePasses SSE2_STREAM_DOUBLES;
extern const DoublePasses AVX2_DOUBLES;
extern const DoublePasses AVX2_PREFETCH_DOUBLES;
extern const DoublePasses AVX2_STREAM_DOUBLES;
extern const DoublePasses AVX512_DOUBLES;
extern const DoublePasses AVX512_PREFETCH_DOUBLES;
extern const DoublePasses AVX512_STREAM_DOUBLES;
#endif
