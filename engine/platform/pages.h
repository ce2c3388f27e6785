// Page-granular blocks straight from the system for the team's buffers,
// and how many of them the address space has room for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Which pages a block is asked for. System: what the system gives (on Linux,
// blocks of 2 MiB and more ask for huge pages). Small: the base 4 KiB pages
// only. Huge: huge pages for all of it, however small; on Windows large
// pages, which need the process to hold the lock-pages privilege.
enum class PageChoice { System, Small, Huge };

// Not yet touched: the thread that will use a block writes it first, so its
// pages come from that thread's memory node. nullptr when refused. A block
// goes back with the choice it was obtained with.
void* obtainPages(std::size_t bytes, PageChoice pages = PageChoice::System);
void releasePages(void* block, std::size_t bytes, PageChoice pages = PageChoice::System);

// A block as obtained: where it starts and the bytes asked for.
struct PageSpan {
    const void* block = nullptr;
    std::size_t bytes = 0;
};

// How many bytes of touched blocks, all obtained with `pages`, the system
// holds on huge pages now, at most their bytes: on Linux read in one pass
// over /proc/self/smaps, from the mappings they lie in (0 when it cannot be
// read); on Windows all of a block obtained with Huge and none of any other,
// as large pages are given whole or not at all.
std::uint64_t hugePageBytes(const std::vector<PageSpan>& blocks, PageChoice pages);

// What a set of touched blocks lies on: their bytes, and of them the bytes
// on huge pages. Nothing is known when `bytes` is 0.
struct PagesObtained {
    std::uint64_t bytes = 0;
    std::uint64_t hugeBytes = 0;
};

enum class HugePageAccess {
    Ready,        // Huge may be asked for
    NotHeld,      // Windows: the account lacks the "Lock pages in memory" right
    NotEnabled,   // Windows: held, but the privilege could not be enabled
    Unsupported,  // the system has no large pages
};
// Readies this process for Huge blocks: on Windows enables the lock-pages
// privilege in the process token and checks it really is enabled; on Linux
// there is nothing to ready (what the system gave is read afterwards).
HugePageAccess readyHugePages();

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
