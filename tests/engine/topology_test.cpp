#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "engine/platform/topology.h"
#include "engine/team_placement.h"

namespace {

// Two packages of two cores with two hardware threads each, numbered as
// Linux numbers them: the first threads of all cores, then the second ones.
Topology twoPackages() {
    Topology t;
    for (int id = 0; id < 8; ++id) {
        LogicalCpu cpu;
        cpu.id = id;
        cpu.core = id % 4;
        cpu.package = cpu.core / 2;
        cpu.node = cpu.package;
        cpu.threadInCore = id / 4;
        t.cpus.push_back(cpu);
    }
    return t;
}

// The same machine as Windows numbers it: a core's threads side by side.
Topology twoPackagesSideBySide() {
    Topology t = twoPackages();
    for (LogicalCpu& cpu : t.cpus) cpu.id = cpu.core * 2 + cpu.threadInCore;
    return t;
}

TEST(TeamPlacement, OnePerCoreAcrossThePackagesThenTheSecondThreads) {
    EXPECT_EQ(placeTeam(twoPackages(), 8), (std::vector<int>{0, 2, 1, 3, 4, 6, 5, 7}));
    EXPECT_EQ(placeTeam(twoPackagesSideBySide(), 8), (std::vector<int>{0, 4, 2, 6, 1, 5, 3, 7}));
    EXPECT_EQ(placeTeam(twoPackages(), 2), (std::vector<int>{0, 2}));
    EXPECT_EQ(allThreadsCount(twoPackages()), 8);
}

TEST(TeamPlacement, UsesOnlyTheCpusTheProcessMayRunOn) {
    Topology t = twoPackages();
    // An affinity mask without CPU 0 and without core 3's first thread.
    t.cpus.erase(t.cpus.begin() + 3);
    t.cpus.erase(t.cpus.begin());
    EXPECT_EQ(allThreadsCount(t), 6);
    EXPECT_EQ(placeTeam(t, 6), (std::vector<int>{1, 2, 5, 6, 4, 7}));
}

TEST(TeamPlacement, MoreThreadsThanCpusStartOver) {
    EXPECT_EQ(placeTeam(twoPackages(), 10), (std::vector<int>{0, 2, 1, 3, 4, 6, 5, 7, 0, 2}));
    EXPECT_TRUE(placeTeam(Topology{}, 3).empty());
}

TEST(MachineTopology, ListsEveryAllowedCpuOnceAndEachCanBeBoundTo) {
    Topology t;
    ASSERT_TRUE(readTopology(t));
    ASSERT_FALSE(t.cpus.empty());
    EXPECT_LE(t.cpus.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::set<int> ids, firstThreads;
    for (const LogicalCpu& cpu : t.cpus) {
        EXPECT_TRUE(ids.insert(cpu.id).second) << "cpu " << cpu.id << " twice";
        if (cpu.threadInCore == 0) firstThreads.insert(cpu.core);
    }
    EXPECT_GE(t.nodes, 1);
    // Each CPU once, on a thread of its own so the test's thread stays free.
    for (const LogicalCpu& cpu : t.cpus) {
        bool bound = false;
        int ranOn = -2;
        std::thread([&] {
            bound = bindCurrentThread(cpu.id);
            ranOn = currentCpu();
        }).join();
        EXPECT_TRUE(bound) << "cpu " << cpu.id;
        EXPECT_EQ(ranOn, cpu.id);
    }
    const std::vector<int> all = placeTeam(t, allThreadsCount(t));
    EXPECT_EQ(std::set<int>(all.begin(), all.end()), ids);
    // One per core before any core's second thread.
    for (std::size_t i = 0; i < firstThreads.size(); ++i)
        for (const LogicalCpu& cpu : t.cpus) {
            if (cpu.id != all[i]) continue;
            EXPECT_EQ(cpu.threadInCore, 0) << "place " << i;
        }
}

TEST(MachineTopology, RefusesACpuThatDoesNotExist) {
    bool bound = true;
    std::thread([&] { bound = bindCurrentThread(-1); }).join();
    EXPECT_FALSE(bound);
}

}  // namespace
