#include "engine/team_machine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include "engine/platform/pages.h"
#include "engine/platform/topology.h"

namespace {

// A stride no larger than a page reaches every page; larger pages are merely touched more than
// once.
constexpr std::size_t TOUCH_STRIDE = 4096;

// Each thread's fold of what it read goes somewhere the compiler must
// assume is looked at: a word of its own, since one word that every thread
// wrote after each pass would bounce between their caches.
thread_local volatile std::uint32_t passSink = 0;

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
        auto* touched = const_cast<unsigned char*>(block);
        std::lock_guard<std::mutex> lock(guard);
        obtained.push_back(PageSpan{touched, bytes});
        return touched;
    }

    void release(void* block, std::size_t bytes) override {
        {
            std::lock_guard<std::mutex> lock(guard);
            obtained.erase(
                std::remove_if(obtained.begin(), obtained.end(),
                               [&](const PageSpan& span) { return span.block == block; }),
                obtained.end());
        }
        releasePages(block, bytes, pages);
    }

    void runPass(const TestRow& test, const PassKernel& kernel, void* const* buffers,
                 std::size_t bytes) override {
        passSink = test.pass(kernel, buffers, bytes);
    }

    TeamMachine& withPages(PageChoice choice) override { return systemTeamMachine(choice); }

    // Read once for all the blocks, each touched by then: a reading walks
    // every mapping of the process, and the system decides a page only when
    // it is first written.
    PagesObtained takePagesObtained() override {
        std::vector<PageSpan> spans;
        {
            std::lock_guard<std::mutex> lock(guard);
            spans.swap(obtained);
        }
        PagesObtained pagesObtained;
        for (const PageSpan& span : spans) pagesObtained.bytes += span.bytes;
        if (!spans.empty()) pagesObtained.hugeBytes = hugePageBytes(spans, pages);
        return pagesObtained;
    }

private:
    const PageChoice pages;
    std::mutex guard;
    std::vector<PageSpan> obtained;  // since the last take, still held
};

}  // namespace

TeamMachine& systemTeamMachine(PageChoice pages) {
    static SystemTeamMachine system(PageChoice::System);
    static SystemTeamMachine small(PageChoice::Small);
    static SystemTeamMachine huge(PageChoice::Huge);
    return pages == PageChoice::Small ? small : pages == PageChoice::Huge ? huge : system;
}
