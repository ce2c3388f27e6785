// The team's machine that checks the kernels' work, as the checked
// environment does for the dialog's worker: every block is first set to a
// pattern of its own by the thread that obtained it, outside every timed
// pass; when a thread gives back the destination of its last pass, that
// destination must hold the fill byte, zeros or the source's pattern. A read
// writes nothing and is not checked here (its fold is the engine's to test).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include "engine/team_machine.h"

class CheckedTeamMachine : public TeamMachine {
public:
    struct Mismatch {
        PassOp op;
        std::uint64_t offset;  // of the first byte that differs
    };

    // Setting a block's pattern stops early once `stop` is set.
    CheckedTeamMachine(TeamMachine& inner, const std::atomic<bool>& stop);

    std::uint64_t nowNs() override { return machine.nowNs(); }
    bool bind(int cpu) override { return machine.bind(cpu); }
    void* obtain(std::size_t bytes) override;
    void release(void* block, std::size_t bytes) override;
    void runPass(const PassKernel& kernel, PassOp op, void* dest, const void* src,
                 std::size_t bytes) override;

    // The first wrong destination found since the last call.
    std::optional<Mismatch> takeMismatch();
    // How many destinations were checked, right or wrong.
    int checks();

private:
    struct Block {
        std::uint32_t seed = 0;
        bool patterned = false;  // false when the pattern was cut short
    };

    std::optional<std::uint32_t> patternSeed(const void* block);

    TeamMachine& machine;
    const std::atomic<bool>& stopToken;
    std::mutex guard;  // for everything below; never taken in a pass
    std::map<const void*, Block> blocks;
    std::optional<Mismatch> found;
    std::uint32_t nextSeed = 0x7EA40001u;
    int checked = 0;
};
