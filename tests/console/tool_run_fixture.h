// One run of the whole tool per test on the machine the test chooses, with
// no stop request pending before or after it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/run/console_run.h"
#include "console/sys/interrupt.h"
#include "engine/measurement_worker.h"
#include "tests/console/console_fakes.h"
#include "tests/engine/team_fakes.h"

// Two cores of two hardware threads each, ids 0 to 3.
inline Topology fourCpus() {
    Topology topology;
    for (int id = 0; id < 4; ++id) topology.cpus.push_back({id, id % 2, 0, 0, id / 2});
    return topology;
}

template <typename Machine>
class ToolRunTest : public ::testing::Test {
protected:
    void SetUp() override { clearInterrupt(); }
    void TearDown() override {
        clearInterrupt();
        consoleRunFlag() = 0;
    }

    int run(const std::vector<std::string>& args) {
        ToolContext context{machine, output, "quillory", facts, checkResults};
        // No run of a test reaches the real machine, whatever it asks for.
        context.teamMachine = &team;
        context.topology = topology;
        context.features = features;
        context.addressFit = addressFit;
        context.availableMemory = availableMemory;
        context.fineClockNs = fineClockNs;
        context.hugePages = hugePages;
        return consoleMain(args, context);
    }

    MemoryRoom (*availableMemory)() = nullptr;  // the system's memory: not asked
    std::uint64_t (*fineClockNs)() = nullptr;  // the dialog's cycles on the tick alone
    HugePageAccess (*hugePages)() = nullptr;    // huge pages: not readied

    Machine machine;
    CapturedOutput output;
    MachineFacts facts = fixedFacts();
    FakeTeamMachine team;
    Topology topology = fourCpus();
    CpuFeatures features = FEATURE_SSE2 | FEATURE_AVX2;
    // Room for everything, whatever the test process's own address space.
    std::function<AddressFit(int, int, std::uint64_t)> addressFit = [](int threads, int,
                                                                       std::uint64_t bytes) {
        return AddressFit{true, bytes, threads};
    };
    // Only a machine whose blocks are real memory can have them checked.
    bool checkResults = false;
};
