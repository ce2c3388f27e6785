// Page-granular blocks straight from the system for the team's buffers,
// and the free stretches of the address space they would have to fit in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Not yet touched: the thread that will use a block writes it first, so its
// pages come from that thread's memory node. nullptr when refused.
void* obtainPages(std::size_t bytes);
void releasePages(void* block, std::size_t bytes);

// The lengths of the free stretches, and the granule a block takes up.
std::vector<std::uint64_t> freeAddressRegions();
std::uint64_t addressGranule();

// The bytes of memory the system can still give without swapping or ending
// a program: Linux's MemAvailable, Windows' available physical memory. 0
// when it does not say.
std::uint64_t availableMemoryBytes();
