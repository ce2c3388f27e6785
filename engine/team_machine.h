// Everything a team of measuring threads takes from the machine: a fine
// clock, binding, page blocks and the kernels. Tests put a fake clock and
// a counting allocator in its place. Every call may come from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/kernel_family.h"
#include "engine/platform/pages.h"
#include "engine/test_table.h"

class TeamMachine {
public:
    virtual ~TeamMachine() = default;

    virtual std::uint64_t nowNs() = 0;  // monotonic, the same for every thread
    virtual bool bind(int cpu) = 0;     // binds the calling thread
    // Written once per page by the calling thread before it returns, so the
    // pages are that thread's (its memory node) and no pass pays for faults.
    virtual void* obtain(std::size_t bytes) = 0;
    virtual void release(void* block, std::size_t bytes) = 0;
    // One pass of the test on the kernel's forms over the thread's buffers.
    virtual void runPass(const TestRow& test, const PassKernel& kernel, void* const* buffers,
                         std::size_t bytes) = 0;

    // The same machine with its blocks on the pages chosen; a machine that
    // has no choice of pages is itself.
    virtual TeamMachine& withPages(PageChoice) { return *this; }
    // What the blocks obtained since the last call, and still held, lie on;
    // nothing known where the machine cannot tell.
    virtual PagesObtained takePagesObtained() { return {}; }
};

// The real machine: the steady clock, the system's pages and binding.
TeamMachine& systemTeamMachine(PageChoice pages = PageChoice::System);
