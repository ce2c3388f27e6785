#include "engine/delayed_load.h"

namespace {

// What one line's work costs beside the delay, generously: the window is
// then never much longer than asked.
constexpr double LINE_WORK_NS = 4;

}  // namespace

void DelayedLoadMachine::release(void* block, std::size_t bytes) {
    {
        std::lock_guard<std::mutex> lock(guard);
        cursors.erase(block);
    }
    base.release(block, bytes);
}

void DelayedLoadMachine::runPass(const TestRow& test, const PassKernel& kernel,
                                 void* const* buffers, std::size_t bytes) {
    const std::uint64_t wait = delay.load(std::memory_order_relaxed);
    if (wait == 0) {
        base.runPass(test, kernel, buffers, bytes);
        return;
    }
    const std::size_t span = bufferBytes.load(std::memory_order_relaxed) / LOAD_LINE_BYTES *
                             LOAD_LINE_BYTES;
    if (span == 0) return;
    std::size_t at;
    {
        std::lock_guard<std::mutex> lock(guard);
        at = cursors[buffers[0]];
    }
    const int count = test.buffers < MAX_TEST_BUFFERS ? test.buffers : MAX_TEST_BUFFERS;
    void* line[MAX_TEST_BUFFERS] = {};
    for (std::size_t done = 0; done < bytes; done += LOAD_LINE_BYTES) {
        for (int b = 0; b < count; ++b) line[b] = static_cast<unsigned char*>(buffers[b]) + at;
        base.runPass(test, kernel, line, LOAD_LINE_BYTES);
        clock.pause(wait);
        at += LOAD_LINE_BYTES;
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
    if (bytes >= static_cast<double>(whole)) return whole;
    return static_cast<std::size_t>(lines) * LOAD_LINE_BYTES;
}
