// A buffer at a chosen offset from a 64-byte boundary, with guard bytes on
// both sides, so a pass that writes one byte too many or too few shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class GuardedBuffer {
public:
    static constexpr std::size_t GUARD = 128;
    static constexpr unsigned char GUARD_BYTE = 0xA5;

    GuardedBuffer(std::size_t length, std::size_t offset)
        : store(length + 2 * GUARD + 64, GUARD_BYTE), bytes(length) {
        const auto base = reinterpret_cast<std::uintptr_t>(store.data()) + GUARD;
        start = store.data() + GUARD + (64 - base % 64) % 64 + offset;
    }
    unsigned char* data() { return start; }
    const unsigned char* data() const { return start; }
    // Every byte outside the first `inside` is still a guard byte.
    bool untouchedBeyond(std::size_t inside) const {
        for (const unsigned char* p = store.data(); p < start; ++p)
            if (*p != GUARD_BYTE) return false;
        for (const unsigned char* p = start + inside; p < store.data() + store.size(); ++p)
            if (*p != GUARD_BYTE) return false;
        return true;
    }
    bool guardsIntact() const { return untouchedBeyond(bytes); }
    std::vector<unsigned char> contents() const { return {start, start + bytes}; }

private:
    std::vector<unsigned char> store;
    unsigned char* start;

public:
    std::size_t bytes;
};
