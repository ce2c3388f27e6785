/*
 * Prepares buffers on threads bound to the given CPUs, then measures a loop over them with new
 * threads bound the same way. One index ties together a CPU, its two buffers and its results, so
 * each thread writes only its own slots and needs no lock. Joining the threads makes those slots
 * readable by the caller. A rate may be asked for only once ready() is true, because the loops use
 * the buffers unchecked.
 */
#include "bench/reference_harness.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/platform/pages.h"
#include "engine/platform/topology.h"

namespace {

double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void* touchedPages(std::size_t bytes) {
    auto* block = static_cast<volatile unsigned char*>(obtainPages(bytes));
    // One write per 4096 bytes makes the system back the pages now rather than during a timed
    // pass; volatile keeps the compiler from dropping the writes.
    if (block)
        for (std::size_t at = 0; at < bytes; at += 4096) block[at] = 1;
    return const_cast<unsigned char*>(block);
}

}  // namespace

ReferenceTeam::ReferenceTeam(const std::vector<int>& where, std::size_t length)
    : cpus(where), bytes(length), dests(where.size()), srcs(where.size()) {
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < cpus.size(); ++i)
        threads.emplace_back([this, i] {
            bindCurrentThread(cpus[i]);
            dests[i] = touchedPages(bytes);
            srcs[i] = touchedPages(bytes);
        });
    for (std::thread& t : threads) t.join();
    held = true;
    for (std::size_t i = 0; i < cpus.size(); ++i) held = held && dests[i] && srcs[i];
}

ReferenceTeam::~ReferenceTeam() {
    for (std::size_t i = 0; i < cpus.size(); ++i) {
        releasePages(dests[i], bytes);
        releasePages(srcs[i], bytes);
    }
}

double ReferenceTeam::rate(const ReferenceLoop& loop, bool copy, double seconds) {
    const int count = static_cast<int>(cpus.size());
    std::atomic<int> arrived{0};
    std::atomic<bool> started{false};
    double start = 0.0;  // written before `started`, read after it
    std::vector<double> ends(cpus.size());
    std::vector<std::size_t> passes(cpus.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < cpus.size(); ++i)
        threads.emplace_back([&, i] {
            bindCurrentThread(cpus[i]);
            // The last thread to arrive sets the common start time, so thread creation and binding
            // are not timed.
            if (++arrived == count) {
                start = nowSeconds();
                started = true;
            }
            while (!started) std::this_thread::yield();
            const double from = start;
            double now = from;
            std::size_t done = 0;
            // The clock is read only between passes, so a thread finishes its last pass even when
            // that runs past the limit.
            while (now - from < seconds) {
                if (copy)
                    loop.copy(dests[i], srcs[i], bytes);
                else
                    loop.fill(dests[i], bytes);
                asm volatile("" : : "r"(dests[i]) : "memory");
                ++done;
                now = nowSeconds();
            }
            ends[i] = now;
            passes[i] = done;
        });
    for (std::thread& t : threads) t.join();
    // The total is divided by the time until the slowest thread ended: two threads writing 1000 MB
    // each, ending after 1.0 and 1.25 s, give 1600 MB/s.
    double last = start, total = 0;
    for (std::size_t i = 0; i < cpus.size(); ++i) {
        total += static_cast<double>(passes[i]) * static_cast<double>(bytes);
        if (ends[i] > last) last = ends[i];
    }
    return last > start ? total / (last - start) : 0.0;
}
