// The team's machine that checks the kernels' work, as the checked
// environment does for the dialog's worker: every block is first set to a
// pattern of its own by the thread that obtained it, outside every timed
// pass; when a thread gives back the first buffer of its last pass, that
// buffer must hold what the test's row says its pass leaves there, worked
// out from the thread's other buffers, which it still holds. A test that
// writes nothing is not checked here (its fold is the engine's to test).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "engine/team_machine.h"

class CheckedTeamMachine : public TeamMachine {
public:
    struct Mismatch {
        const TestRow* test;
        std::uint64_t offset;  // of the first byte that differs
    };

    // Setting a block's pattern stops early once `stop` is set.
    CheckedTeamMachine(TeamMachine& inner, const std::atomic<bool>& stop);

    std::uint64_t nowNs() override { return machine.nowNs(); }
    bool bind(int cpu) override { return machine.bind(cpu); }
    void* obtain(std::size_t bytes) override;
    void release(void* block, std::size_t bytes) override;
    void runPass(const TestRow& test, const PassKernel& kernel, void* const* buffers,
                 std::size_t bytes) override;
    PagesObtained takePagesObtained() override { return machine.takePagesObtained(); }

    // The first wrong destination found since the last call.
    std::optional<Mismatch> takeMismatch();
    // How many destinations were checked, right or wrong.
    int checks();

private:
    TeamMachine& machine;
    const std::atomic<bool>& stopToken;
    std::mutex guard;  // for everything below; never taken in a pass
    std::optional<Mismatch> found;
    std::uint32_t nextSeed = 0x7EA40001u;
    int checked = 0;
};
