// The unaligned ends of a vector pass, done byte by byte, and the read
// fold's bookkeeping. A vector loop folds its 32-bit lanes as they lie in
// memory; turning that back to words counted from the buffer's first byte
// is one rotation by the start's offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Bytes until `p` is aligned to `width`, at most `limit`.
inline std::size_t headBytes(const void* p, std::size_t width, std::size_t limit) {
    const std::size_t off = reinterpret_cast<std::uintptr_t>(p) & (width - 1);
    const std::size_t head = off ? width - off : 0;
    return head < limit ? head : limit;
}

inline void fillBytes(unsigned char* p, std::uint8_t value, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) p[i] = value;
}

inline void copyBytes(unsigned char* d, const unsigned char* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) d[i] = s[i];
}

// Fills the bytes before `p` is aligned to `width`, then steps past them.
inline void fillHead(unsigned char*& p, std::uint8_t value, std::size_t& bytes, std::size_t width) {
    const std::size_t head = headBytes(p, width, bytes);
    fillBytes(p, value, head);
    p += head;
    bytes -= head;
}

// Copies the bytes before `d` is aligned to `width`, then steps past them.
inline void copyHead(unsigned char*& d, const unsigned char*& s, std::size_t& bytes,
                     std::size_t width) {
    const std::size_t head = headBytes(d, width, bytes);
    copyBytes(d, s, head);
    d += head;
    s += head;
    bytes -= head;
}

// Folds n bytes into a fold kept by address (lane = address mod 4).
inline std::uint32_t foldBytes(const unsigned char* p, std::size_t n, std::uint32_t fold) {
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned lane = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p + i) & 3u);
        fold ^= static_cast<std::uint32_t>(p[i]) << (8 * lane);
    }
    return fold;
}

// From lanes by address to lanes counted from `start`.
inline std::uint32_t foldFromStart(std::uint32_t fold, const void* start) {
    const unsigned shift = 8 * static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(start) & 3u);
    return shift ? (fold >> shift) | (fold << (32 - shift)) : fold;
}

inline std::uint32_t foldLanes(const std::uint32_t* lanes, std::size_t n) {
    std::uint32_t fold = 0;
    for (std::size_t i = 0; i < n; ++i) fold ^= lanes[i];
    return fold;
}

inline std::uint32_t word32(const unsigned char* p) {
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}
