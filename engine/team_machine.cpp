#include "engine/team_machine.h"

#include <atomic>
#include <chrono>

#include "engine/platform/pages.h"
#include "engine/platform/topology.h"

namespace {

constexpr std::size_t TOUCH_STRIDE = 4096;

// Each thread's fold of what it read goes somewhere the compiler must
// assume is looked at: a word of its own, since one word that every thread
// wrote after each pass would bounce between their caches.
thread_local volatile std::uint32_t passSink = 0;

class SystemTeamMachine : public TeamMachine {
public:
    std::uint64_t nowNs() override {
        const auto since = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
    }

    bool bind(int cpu) override { return bindCurrentThread(cpu); }

    void* obtain(std::size_t bytes) override {
        auto* block = static_cast<volatile unsigned char*>(obtainPages(bytes));
        if (!block) return nullptr;
        for (std::size_t at = 0; at < bytes; at += TOUCH_STRIDE) block[at] = 0;
        return const_cast<unsigned char*>(block);
    }

    void release(void* block, std::size_t bytes) override { releasePages(block, bytes); }

    void runPass(const TestRow& test, const PassKernel& kernel, void* const* buffers,
                 std::size_t bytes) override {
        passSink = test.pass(kernel, buffers, bytes);
    }
};

}  // namespace

TeamMachine& systemTeamMachine() {
    static SystemTeamMachine machine;
    return machine;
}
