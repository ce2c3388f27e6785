// The passes behind the kernel table, one family per file. Only the table
// and the tests name them; callers go through the table and its features.
#pragma once

#include <cstddef>
#include <cstdint>

// The dialog's 32-bit words and the C library.
void fillWordsAnyLength(void* dest, std::uint8_t value, std::size_t bytes);
void copyWordsAnyLength(void* dest, const void* src, std::size_t bytes);
std::uint32_t readWords(const void* src, std::size_t bytes);
void fillLibc(void* dest, std::uint8_t value, std::size_t bytes);
void copyLibc(void* dest, const void* src, std::size_t bytes);

#if defined(__i386__) || defined(__x86_64__)
// The Prefetch forms prefetch for writing well ahead of the stores (and for
// reading ahead of the loads), which keeps one core's stores flowing to memory.
void fillSse2(void* dest, std::uint8_t value, std::size_t bytes);
void fillSse2Prefetch(void* dest, std::uint8_t value, std::size_t bytes);
void copySse2(void* dest, const void* src, std::size_t bytes);
void copySse2Prefetch(void* dest, const void* src, std::size_t bytes);
std::uint32_t readSse2(const void* src, std::size_t bytes);
std::uint32_t readSse2Prefetch(const void* src, std::size_t bytes);
void streamFillSse2(void* dest, std::uint8_t value, std::size_t bytes);
void streamCopySse2(void* dest, const void* src, std::size_t bytes);

void fillAvx2(void* dest, std::uint8_t value, std::size_t bytes);
void fillAvx2Prefetch(void* dest, std::uint8_t value, std::size_t bytes);
void copyAvx2(void* dest, const void* src, std::size_t bytes);
void copyAvx2Prefetch(void* dest, const void* src, std::size_t bytes);
std::uint32_t readAvx2(const void* src, std::size_t bytes);
std::uint32_t readAvx2Prefetch(const void* src, std::size_t bytes);
void streamFillAvx2(void* dest, std::uint8_t value, std::size_t bytes);
void streamCopyAvx2(void* dest, const void* src, std::size_t bytes);

void fillAvx512(void* dest, std::uint8_t value, std::size_t bytes);
void fillAvx512Prefetch(void* dest, std::uint8_t value, std::size_t bytes);
void copyAvx512(void* dest, const void* src, std::size_t bytes);
void copyAvx512Prefetch(void* dest, const void* src, std::size_t bytes);
std::uint32_t readAvx512(const void* src, std::size_t bytes);
std::uint32_t readAvx512Prefetch(const void* src, std::size_t bytes);
void streamFillAvx512(void* dest, std::uint8_t value, std::size_t bytes);
void streamCopyAvx512(void* dest, const void* src, std::size_t bytes);
#endif
