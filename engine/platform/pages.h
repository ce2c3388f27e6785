// Page-granular blocks straight from the system for the team's buffers,
// and how many of them the address space has room for.
#pragma once

#include <cstddef>
#include <cstdint>

// Not yet touched: the thread that will use a block writes it first, so its
// pages come from that thread's memory node. nullptr when refused.
void* obtainPages(std::size_t bytes);
void releasePages(void* block, std::size_t bytes);

// How many blocks of `bytes`, up to `most`, this process could hold at once
// as things are now, beside the stacks of `threads` threads still to be
// started. Nothing is obtained or committed.
std::uint64_t blocksThatFit(std::uint64_t bytes, std::uint64_t most, int threads);

// The whole span a block could lie in: no block is larger.
std::uint64_t addressSpaceBytes();

// The bytes of memory the system can still give without swapping or ending
// a program: Linux's MemAvailable, Windows' available physical memory. 0
// when it does not say.
std::uint64_t availableMemoryBytes();
