/*
 * Slows another machine's passes by splitting them into runs of cache lines with pauses between,
 * carrying the delay as a fixed-point debt. Each thread's position is kept under its first
 * buffer's address, so successive passes walk round the buffers.
 */
#include "engine/delayed_load.h"

#include <algorithm>

namespace {

// What one line's work costs beside the delay, generously: the window is
// then never much longer than asked.
constexpr double LINE_WORK_NS = 4;

}  // namespace

void DelayedLoadMachine::setDelay(double iterationsPerLine) {
    // Rounds to the nearest 1/1024: 0.25 becomes 256. Negative or tiny values become 0, which
    // turns the delay off.
    const double scaled = iterationsPerLine * static_cast<double>(DELAY_SCALE) + 0.5;
    delay.store(scaled > 0 ? static_cast<std::uint64_t>(scaled) : 0);
}

void DelayedLoadMachine::release(void* block, std::size_t bytes) {
    {
        std::lock_guard<std::mutex> lock(guard);
        // Erased before the block goes back, since a later block may get the same address and
        // would inherit the old position.
        cursors.erase(block);
    }
    base.release(block, bytes);
}

void DelayedLoadMachine::runPass(const TestRow& test, const PassKernel& kernel,
                                 void* const* buffers, std::size_t bytes) {
    const std::uint64_t owedEachLine = delay.load(std::memory_order_relaxed);
    if (owedEachLine == 0) {
        base.runPass(test, kernel, buffers, bytes);
        return;
    }
    const std::size_t span =
        bufferBytes.load(std::memory_order_relaxed) / LOAD_LINE_BYTES * LOAD_LINE_BYTES;
    if (span == 0) return;
    std::size_t at;
    {
        std::lock_guard<std::mutex> lock(guard);
        at = cursors[buffers[0]];
    }
    const int count = test.buffers < MAX_TEST_BUFFERS ? test.buffers : MAX_TEST_BUFFERS;
    void* line[MAX_TEST_BUFFERS] = {};
    std::uint64_t owed = 0;  // in 1/DELAY_SCALE iterations
    for (std::size_t done = 0; done < bytes;) {
        // The lines up to the one after which a pause is owed go in one
        // pass: the same work in the same order, for fewer calls.
        std::size_t lines =
            static_cast<std::size_t>((DELAY_SCALE - owed + owedEachLine - 1) / owedEachLine);
        // With 256 owed a line and no debt, the ceiling gives (1024 + 255) / 256 = 4 lines, cut
        // here at the pass's end and the wrap point.
        lines = std::min({lines, (bytes - done) / LOAD_LINE_BYTES, (span - at) / LOAD_LINE_BYTES});
        // A tail shorter than a line still moves a whole one, or the loop would never end.
        if (lines == 0) lines = 1;
        for (int b = 0; b < count; ++b) line[b] = static_cast<unsigned char*>(buffers[b]) + at;
        base.runPass(test, kernel, line, lines * LOAD_LINE_BYTES);
        owed += lines * owedEachLine;
        if (owed >= DELAY_SCALE) {
            clock.pause(owed / DELAY_SCALE);
            // The remainder carries over: at 1536 a line, the pauses alternate between 1 and 2
            // iterations, averaging 1.5.
            owed %= DELAY_SCALE;
        }
        done += lines * LOAD_LINE_BYTES;
        at += lines * LOAD_LINE_BYTES;
        if (at >= span) at = 0;
    }
    std::lock_guard<std::mutex> lock(guard);
    cursors[buffers[0]] = at;
}

std::size_t delayedWindowBytes(double delayNs, std::size_t bufferBytes, std::uint64_t spanNs) {
    const std::size_t whole = bufferBytes / LOAD_LINE_BYTES * LOAD_LINE_BYTES;
    if (delayNs <= 0 || whole == 0) return 0;
    const double lines = static_cast<double>(spanNs) / (delayNs + LINE_WORK_NS);
    if (lines < 1) return LOAD_LINE_BYTES;
    const double bytes = lines * LOAD_LINE_BYTES;
    // Compared as doubles, before the cast, so a huge line count cannot overflow size_t. A 96 ns
    // delay over 1000000 ns gives 10000 lines, 640000 bytes.
    if (bytes >= static_cast<double>(whole)) return whole;
    return static_cast<std::size_t>(lines) * LOAD_LINE_BYTES;
}
