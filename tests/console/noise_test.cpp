// The note on figures to doubt: a calm run says nothing, a noisy one says
// what it saw, each threshold on both of its sides.
#include <gtest/gtest.h>

#include <string>

#include "console/sys/noise.h"

namespace {

constexpr MachineLoad CALM{0.5, 15, 0.0};

TEST(Noise, ACalmRunSaysNothing) {
    EXPECT_EQ(noiseNote(0.05, CALM, 1), "");
    EXPECT_EQ(noiseNote(-1, MachineLoad{}, 1), "") << "nothing known, nothing said";
    // The run's own threads are part of the load: fifteen of them on fifteen CPUs is calm.
    EXPECT_EQ(noiseNote(0.02, MachineLoad{15.2, 15, 0.0}, 15), "");
}

TEST(Noise, ANoisyRunSaysWhatItSaw) {
    const struct {
        double spread;
        MachineLoad load;
        int threads;
        const char* note;
    } cases[] = {
        {0.38, CALM, 1, "Note: cycles varied by 38 %: these figures are not this machine's best."},
        {0.101, CALM, 1, "Note: cycles varied by 10 %: these figures are not this machine's best."},
        {0.0, MachineLoad{12.4, 15, 0.0}, 1,
         "Note: load 12.4 on 15 CPUs: these figures are not this machine's best."},
        {0.0, MachineLoad{4.75, 15, 0.0}, 1,
         "Note: load 4.8 on 15 CPUs: these figures are not this machine's best."},
        {0.0, MachineLoad{0.1, 15, 0.04}, 1,
         "Note: 4 % of CPU time taken by the hypervisor: these figures are not this machine's "
         "best."},
        {0.38, MachineLoad{12.4, 15, 0.04}, 1,
         "Note: cycles varied by 38 %; load 12.4 on 15 CPUs; 4 % of CPU time taken by the "
         "hypervisor: these figures are not this machine's best."},
    };
    for (const auto& c : cases) EXPECT_EQ(noiseNote(c.spread, c.load, c.threads), c.note);
    // Just below each threshold: nothing.
    EXPECT_EQ(noiseNote(0.099, CALM, 1), "");
    EXPECT_EQ(noiseNote(0.0, MachineLoad{4.7, 15, 0.0}, 1), "");
    EXPECT_EQ(noiseNote(0.0, MachineLoad{0.1, 15, 0.019}, 1), "");
}

TEST(Noise, TheSystemsCountersAreReadable) {
    const MachineLoad load = machineLoad(cpuTimes());
    EXPECT_GE(load.cpus, 1);
    if (load.stolenShare >= 0) {
        EXPECT_LE(load.stolenShare, 1.0);
    }
}

}  // namespace
