// Where the threads of a paced team meet after every pass, as the threads
// of an OpenMP loop meet at its end. It spins: the threads are pinned, one
// a CPU, and a sleep and a wake-up would cost more than the end of the pass
// it times. Each arrival writes the one shared count; the last arrival
// alone writes the rest of the line (its reading of the clock, the verdict
// and the round), which the others only read while they wait.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

class PassBarrier {
public:
    enum class Verdict { Pass, Done, Stopped };

    struct Release {
        std::uint64_t atNs = 0;  // the last arrival's reading of the clock
        Verdict verdict = Verdict::Done;
    };

    // Before the parties first arrive, while none of them waits here.
    void reset(int count) {
        parties = count;
        waiting.store(count, std::memory_order_relaxed);
    }

    // Waits for every party. The last to arrive calls `decide`, which reads
    // the clock and says whether the passes go on, before it lets the
    // others go; each party returns what `decide` gave.
    template <class Decide>
    Release arrive(Decide&& decide) {
        const std::uint32_t seen = round.load(std::memory_order_acquire);
        if (waiting.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            released = decide();
            waiting.store(parties, std::memory_order_relaxed);
            round.store(seen + 1, std::memory_order_release);
            return released;
        }
        // A thread that shares its CPU with another (in tests, or unpinned)
        // gives it up now and then rather than spinning through its turn.
        for (int spins = 0; round.load(std::memory_order_acquire) == seen; ++spins) {
            if (spins < YIELD_AFTER)
                pause();
            else
                std::this_thread::yield();
        }
        // Not written again before this party arrives once more.
        return released;
    }

private:
    static constexpr int YIELD_AFTER = 4096;

    static void pause() {
#if defined(__i386__) || defined(__x86_64__)
        __builtin_ia32_pause();
#endif
    }

    alignas(64) std::atomic<int> waiting{0};
    std::atomic<std::uint32_t> round{0};
    int parties = 0;
    Release released;  // written by the last arrival before the round moves on
};
