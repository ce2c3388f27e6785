// The shape of every vector pass, written once for all widths: aligned
// stores (and loads) four vectors to a step, byte-wise ends, an optional
// prefetch ahead, and the streaming forms with their closing fence.
// Included by one source file per width after it defines VECTOR_TARGET and
// a lanes class of that width, whose operations all carry VECTOR_TARGET:
// each function must carry its target itself, so that the one program runs
// on processors without the wider registers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/kernel_edges.h"

#ifndef VECTOR_TARGET
#error "engine/vector_passes.h needs VECTOR_TARGET"
#endif

namespace {

constexpr std::size_t LINE = 64;
constexpr std::size_t WRITE_AHEAD = 4096;
constexpr std::size_t READ_AHEAD = 2048;

template <class Lanes, bool PREFETCH>
VECTOR_TARGET void fillWith(void* dest, std::uint8_t value, std::size_t bytes) {
    // With the prefetch, one line a step and one prefetch a line: measured a
    // few per cent ahead of longer steps with several prefetches each.
    constexpr std::size_t WIDTH = Lanes::WIDTH;
    constexpr std::size_t STEP = PREFETCH && WIDTH <= LINE ? LINE : 4 * WIDTH;
    auto* p = static_cast<unsigned char*>(dest);
    fillHead(p, value, bytes, WIDTH);
    const auto v = Lanes::splat(0x01010101u * value);
    for (; bytes >= STEP; bytes -= STEP, p += STEP) {
        if (PREFETCH && bytes > WRITE_AHEAD + STEP)
            for (std::size_t at = 0; at < STEP; at += LINE)
                __builtin_prefetch(p + WRITE_AHEAD + at, 1);
        for (std::size_t at = 0; at < STEP; at += WIDTH) Lanes::store(p + at, v);
    }
    for (; bytes >= WIDTH; bytes -= WIDTH, p += WIDTH) Lanes::store(p, v);
    fillBytes(p, value, bytes);
    asm volatile("" : : "r"(dest) : "memory");
}

template <class Lanes, bool PREFETCH>
VECTOR_TARGET void copyWith(void* dest, const void* src, std::size_t bytes) {
    constexpr std::size_t WIDTH = Lanes::WIDTH, STEP = 4 * WIDTH;
    auto* d = static_cast<unsigned char*>(dest);
    const auto* s = static_cast<const unsigned char*>(src);
    copyHead(d, s, bytes, WIDTH);
    for (; bytes >= STEP; bytes -= STEP, d += STEP, s += STEP) {
        // The source a little ahead, the destination's lines further ahead:
        // together a fifth past the read prefetch alone beyond the caches.
        if (PREFETCH && bytes > WRITE_AHEAD + STEP)
            for (std::size_t at = 0; at < STEP; at += LINE) {
                __builtin_prefetch(s + READ_AHEAD + at, 0);
                __builtin_prefetch(d + WRITE_AHEAD + at, 1);
            }
        const auto a = Lanes::loadu(s), b = Lanes::loadu(s + WIDTH);
        const auto c = Lanes::loadu(s + 2 * WIDTH), e = Lanes::loadu(s + 3 * WIDTH);
        Lanes::store(d, a);
        Lanes::store(d + WIDTH, b);
        Lanes::store(d + 2 * WIDTH, c);
        Lanes::store(d + 3 * WIDTH, e);
    }
    for (; bytes >= WIDTH; bytes -= WIDTH, d += WIDTH, s += WIDTH) Lanes::store(d, Lanes::loadu(s));
    copyBytes(d, s, bytes);
    asm volatile("" : : "r"(dest) : "memory");
}

template <class Lanes, bool PREFETCH>
VECTOR_TARGET std::uint32_t readWith(const void* src, std::size_t bytes) {
    constexpr std::size_t WIDTH = Lanes::WIDTH, STEP = 4 * WIDTH;
    const auto* p = static_cast<const unsigned char*>(src);
    const std::size_t head = headBytes(p, WIDTH, bytes);
    std::uint32_t fold = foldBytes(p, head, 0);
    p += head;
    bytes -= head;
    // Four chains, so the loads are not held up by one XOR chain.
    auto a = Lanes::zero(), b = a, c = a, e = a;
    for (; bytes >= STEP; bytes -= STEP, p += STEP) {
        if (PREFETCH && bytes > READ_AHEAD + STEP)
            for (std::size_t at = 0; at < STEP; at += LINE)
                __builtin_prefetch(p + READ_AHEAD + at, 0);
        a = Lanes::xorOf(a, Lanes::load(p));
        b = Lanes::xorOf(b, Lanes::load(p + WIDTH));
        c = Lanes::xorOf(c, Lanes::load(p + 2 * WIDTH));
        e = Lanes::xorOf(e, Lanes::load(p + 3 * WIDTH));
    }
    for (; bytes >= WIDTH; bytes -= WIDTH, p += WIDTH) a = Lanes::xorOf(a, Lanes::load(p));
    fold ^= Lanes::fold(Lanes::xorOf(Lanes::xorOf(a, b), Lanes::xorOf(c, e)));
    fold = foldBytes(p, bytes, fold);
    return foldFromStart(fold, src);
}

template <class Lanes>
VECTOR_TARGET void streamFillWith(void* dest, std::uint8_t value, std::size_t bytes) {
    constexpr std::size_t WIDTH = Lanes::WIDTH;
    auto* p = static_cast<unsigned char*>(dest);
    fillHead(p, value, bytes, WIDTH);
    const auto v = Lanes::splat(0x01010101u * value);
    for (; bytes >= WIDTH; bytes -= WIDTH, p += WIDTH) Lanes::stream(p, v);
    fillBytes(p, value, bytes);
    // The streamed lines are ordered before anything after the pass.
    Lanes::fence();
    asm volatile("" : : "r"(dest) : "memory");
}

template <class Lanes>
VECTOR_TARGET void streamCopyWith(void* dest, const void* src, std::size_t bytes) {
    constexpr std::size_t WIDTH = Lanes::WIDTH;
    auto* d = static_cast<unsigned char*>(dest);
    const auto* s = static_cast<const unsigned char*>(src);
    copyHead(d, s, bytes, WIDTH);
    for (; bytes >= WIDTH; bytes -= WIDTH, d += WIDTH, s += WIDTH)
        Lanes::stream(d, Lanes::loadu(s));
    copyBytes(d, s, bytes);
    Lanes::fence();
    asm volatile("" : : "r"(dest) : "memory");
}

}  // namespace
