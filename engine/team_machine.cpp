#include "engine/team_machine.h"

#include <atomic>
#include <chrono>

#include "engine/platform/pages.h"
#include "engine/platform/topology.h"

namespace {

constexpr std::size_t TOUCH_STRIDE = 4096;

class SystemTeamMachine : public TeamMachine {
public:
    explicit SystemTeamMachine(PageChoice choice) : pages(choice) {}

    std::uint64_t nowNs() override {
        const auto since = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
    }

    bool bind(int cpu) override { return bindCurrentThread(cpu); }

    void* obtain(std::size_t bytes) override {
        auto* block = static_cast<volatile unsigned char*>(obtainPages(bytes, pages));
        if (!block) return nullptr;
        for (std::size_t at = 0; at < bytes; at += TOUCH_STRIDE) block[at] = 0;
        // Read once touched: only then does the system decide the pages.
        const std::uint64_t huge = hugePageBytes(const_cast<unsigned char*>(block), bytes, pages);
        obtainedBytes.fetch_add(bytes);
        hugeBytes.fetch_add(huge < bytes ? huge : bytes);
        return const_cast<unsigned char*>(block);
    }

    void release(void* block, std::size_t bytes) override { releasePages(block, bytes, pages); }

    void runPass(const TestRow& test, const PassKernel& kernel, void* const* buffers,
                 std::size_t bytes) override {
        // The read fold goes somewhere the compiler must assume is looked at.
        sink.store(test.pass(kernel, buffers, bytes), std::memory_order_relaxed);
    }

    TeamMachine& withPages(PageChoice choice) override { return systemTeamMachine(choice); }

    PagesObtained takePagesObtained() override {
        return PagesObtained{obtainedBytes.exchange(0), hugeBytes.exchange(0)};
    }

private:
    const PageChoice pages;
    std::atomic<std::uint32_t> sink{0};
    std::atomic<std::uint64_t> obtainedBytes{0};
    std::atomic<std::uint64_t> hugeBytes{0};
};

}  // namespace

TeamMachine& systemTeamMachine(PageChoice pages) {
    static SystemTeamMachine system(PageChoice::System);
    static SystemTeamMachine small(PageChoice::Small);
    static SystemTeamMachine huge(PageChoice::Huge);
    return pages == PageChoice::Small ? small : pages == PageChoice::Huge ? huge : system;
}
