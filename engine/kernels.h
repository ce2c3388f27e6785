// One whole-buffer pass of a test: 32-bit word stores (fill, zero) or moves
// (copy) over bytes / 4 words, with the results of memset / memcpy.
#pragma once

#include <cstdint>

#include "engine/catalogue.h"

// Every byte of dest becomes `value`, written as 32-bit words.
void fillWords(void* dest, std::uint8_t value, std::uint32_t bytes);
void copyWords(void* dest, const void* src, std::uint32_t bytes);

void runPass(Kernel kernel, void* dest, const void* src, std::uint32_t bytes);
