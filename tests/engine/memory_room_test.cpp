// The room a run may take, read from a tree of /proc and cgroup files that
// each test lays out: the system's available memory, a cgroup v1 or v2
// limit less its use (its parents' too), no limit, and files that are not
// there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/memory_limit.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t MIB = std::uint64_t{1} << 20;
constexpr std::uint64_t GIB = std::uint64_t{1} << 30;

// Three hierarchies, of which the first alone names the memory controller. The cpuset line and the
// "0::" line both give the path /, so a reader that took the wrong line would miss /jobs/run7.
const char* const V1_CGROUP = "4:memory:/jobs/run7\n3:cpuset:/\n0::/\n";
// The v1 helper writes under the mount point of the third line, the one whose options name memory.
// The tmpfs, cpu and cgroup2 mounts around it have to be passed over.
const char* const V1_MOUNTS =
    "36 27 0:32 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
    "37 36 0:33 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n"
    "40 36 0:36 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
    "46 36 0:42 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";
const char* const V2_CGROUP = "0::/user.slice/session-3.scope\n";
// "shared:4" is an optional field ahead of the lone dash. The v1 lines have none, so the file
// system type has to be found from the dash and not by counting fields.
const char* const V2_MOUNTS =
    "29 23 0:26 / /sys/fs/cgroup rw,nosuid shared:4 - cgroup2 cgroup2 rw,nsdelegate\n";
// v1's way of writing "no limit".
const char* const V1_UNLIMITED = "9223372036854771712";

// Files are laid out under a root of the test's own, and that root is handed to the reader as the
// prefix of its /proc and /sys paths. A file the test doesn't write is a missing file.
class MemoryTree : public ::testing::Test {
protected:
    // The test's name keeps the trees of different tests apart. A tree left under the same name is
    // removed first, because its files would count as present in tests that rely on their absence.
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("quillory-memory-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // The path must be relative: joined to an absolute one, root would be dropped and the real
    // /proc or /sys addressed. The stream is a temporary, so the text is flushed and closed before
    // the function returns.
    void file(const std::string& path, const std::string& text) {
        const fs::path at = root / path;
        fs::create_directories(at.parent_path());
        std::ofstream(at) << text;
    }
    // Takes KiB, the unit of the file, so 16 * 1024 * 1024 stands for 16 GiB. MemTotal and MemFree
    // hold other amounts, so reading the wrong line shows in the result.
    void meminfo(std::uint64_t availableKib) {
        file("proc/meminfo",
             "MemTotal:       24678056 kB\nMemFree:         1000000 kB\n"
             "MemAvailable:   " +
                 std::to_string(availableKib) + " kB\nBuffers: 1 kB\n");
    }
    // `dir` is the cgroup's path below the mount with its leading slash, or empty for the mount
    // itself. The limit is text so that the unlimited value can be given as the kernel writes it.
    void v1(const std::string& dir, const std::string& limit, std::uint64_t usage) {
        file("sys/fs/cgroup/memory" + dir + "/memory.limit_in_bytes", limit + "\n");
        file("sys/fs/cgroup/memory" + dir + "/memory.usage_in_bytes", std::to_string(usage) + "\n");
    }
    void v2(const std::string& dir, const std::string& max, std::uint64_t current) {
        file("sys/fs/cgroup" + dir + "/memory.max", max + "\n");
        file("sys/fs/cgroup" + dir + "/memory.current", std::to_string(current) + "\n");
    }
    MemoryRoom read() const { return linuxMemoryRoom(root.string()); }

    fs::path root;
};

// The bounds are compared as ints so that a failure prints them as plain numbers.
void expectRoom(const MemoryRoom& room, std::uint64_t bytes, MemoryBound bound) {
    EXPECT_EQ(room.bytes, bytes);
    EXPECT_EQ(static_cast<int>(room.bound), static_cast<int>(bound));
}

TEST_F(MemoryTree, PlentyUnderAnUnlimitedV1CgroupIsTheSystemsAvailableMemory) {
    meminfo(16 * 1024 * 1024);
    file("proc/self/cgroup", V1_CGROUP);
    file("proc/self/mountinfo", V1_MOUNTS);
    v1("", V1_UNLIMITED, 5 * GIB);
    v1("/jobs", V1_UNLIMITED, 3 * GIB);
    v1("/jobs/run7", V1_UNLIMITED, 8 * MIB);
    expectRoom(read(), 16 * GIB, MemoryBound::System);
    // Asked alone, the cgroup reading has to come out false, not as the huge unlimited value less
    // its use.
    EXPECT_FALSE(cgroupRoom(root.string()));
}

// The cgroup leaves 4 GiB - 1 GiB = 3 GiB, but the system has only 512 MiB, and the smaller of the
// two is the answer.
TEST_F(MemoryTree, TooLittleAvailableBindsBelowALooseCgroupLimit) {
    meminfo(512 * 1024);
    file("proc/self/cgroup", V1_CGROUP);
    file("proc/self/mountinfo", V1_MOUNTS);
    v1("/jobs/run7", std::to_string(4 * GIB), GIB);
    expectRoom(read(), 512 * MIB, MemoryBound::System);
}

// 1024 MiB - 200 MiB = 824 MiB. The 5 GiB used at the mount's root takes nothing away, since that
// level has no limit.
TEST_F(MemoryTree, AV1CgroupLimitBelowTheMachinesIsItsLimitLessItsUse) {
    meminfo(16 * 1024 * 1024);
    file("proc/self/cgroup", V1_CGROUP);
    file("proc/self/mountinfo", V1_MOUNTS);
    v1("", V1_UNLIMITED, 5 * GIB);
    v1("/jobs/run7", std::to_string(GIB), 200 * MIB);
    expectRoom(read(), 824 * MIB, MemoryBound::Cgroup);
}

// A cgroup whose programs wrote files is charged for their cache; what of
// it is inactive is reclaimed before anything is killed, so it is room.
TEST_F(MemoryTree, InactiveFileCacheInTheUseIsRoom) {
    struct Case {
        const char* name;
        bool v2;
        const char* stat;
        std::uint64_t room;
    };
    // Without the cache the room is 256 - 250 = 6 MiB. The 209715200 inactive bytes are 200 MiB,
    // which makes 206. Giving back the whole cache of 220 MiB would make 226. In the last case at
    // most the 250 MiB used come back, so the room is the full limit.
    const Case cases[] = {
        {"v1", false, "cache 230686720\ntotal_cache 230686720\ntotal_inactive_file 209715200\n",
         206 * MIB},
        {"v2", true, "anon 41943040\nfile 230686720\ninactive_file 209715200\n", 206 * MIB},
        // v1's own inactive_file leaves out the cgroups below; only the total counts.
        {"v1 without the total", false, "inactive_file 209715200\n", 6 * MIB},
        {"no stat", true, nullptr, 6 * MIB},
        // Never more back than was used.
        {"more than the use", false, "total_inactive_file 999999999999\n", 256 * MIB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the memory.stat of the "v2" case would still be there for "no stat".
        fs::remove_all(root);
        meminfo(16 * 1024 * 1024);
        file("proc/self/cgroup", c.v2 ? V2_CGROUP : V1_CGROUP);
        file("proc/self/mountinfo", c.v2 ? V2_MOUNTS : V1_MOUNTS);
        const std::string dir = c.v2 ? "/user.slice/session-3.scope" : "/jobs/run7";
        if (c.v2)
            v2(dir, std::to_string(256 * MIB), 250 * MIB);
        else
            v1(dir, std::to_string(256 * MIB), 250 * MIB);
        if (c.stat)
            file(
                std::string(c.v2 ? "sys/fs/cgroup" : "sys/fs/cgroup/memory") + dir + "/memory.stat",
                c.stat);
        expectRoom(read(), c.room, MemoryBound::Cgroup);
    }
}

// The slice leaves 2048 - 1536 = 512 MiB. Reading the session's level alone would find "max" and
// answer with the system's 16 GiB.
TEST_F(MemoryTree, AParentsLimitBindsTheCgroupsBelowIt) {
    // v2: the session has no limit of its own; the slice above it has.
    meminfo(16 * 1024 * 1024);
    file("proc/self/cgroup", V2_CGROUP);
    file("proc/self/mountinfo", V2_MOUNTS);
    v2("/user.slice", std::to_string(2 * GIB), 1536 * MIB);
    v2("/user.slice/session-3.scope", "max", 100 * MIB);
    expectRoom(read(), 512 * MIB, MemoryBound::Cgroup);
}

// Unsigned, the limit less the use would wrap to nearly 2^64 and the system's 16 GiB would seem
// the tighter bound. The room has to stop at 0 and still be put down to the cgroup.
TEST_F(MemoryTree, ACgroupUsingMoreThanItsLimitHasNoRoom) {
    meminfo(16 * 1024 * 1024);
    file("proc/self/cgroup", V2_CGROUP);
    file("proc/self/mountinfo", V2_MOUNTS);
    v2("/user.slice/session-3.scope", std::to_string(GIB), GIB + 4096);
    expectRoom(read(), 0, MemoryBound::Cgroup);
}

TEST_F(MemoryTree, V2WithoutALimitAnywhereIsTheSystemsAvailableMemory) {
    meminfo(8 * 1024 * 1024);
    file("proc/self/cgroup", V2_CGROUP);
    file("proc/self/mountinfo", V2_MOUNTS);
    v2("/user.slice", "max", GIB);
    v2("/user.slice/session-3.scope", "max", 100 * MIB);
    expectRoom(read(), 8 * GIB, MemoryBound::System);
}

TEST_F(MemoryTree, AMountWhoseRootIsTheProcesssCgroupIsReadAtTheMount) {
    // In a container's cgroup namespace the hierarchy is mounted from the
    // container's own cgroup, which /proc/self/cgroup still names in full.
    meminfo(16 * 1024 * 1024);
    file("proc/self/cgroup", "0::/docker/c0ffee\n");
    file("proc/self/mountinfo",
         "700 690 0:26 /docker/c0ffee /sys/fs/cgroup ro,nosuid - cgroup2 cgroup2 rw\n");
    // The mount's root equals the process's path, so nothing is left to append and the files lie
    // at the mount point: 256 - 56 = 200 MiB. Appending the full path would find no files and give
    // 16 GiB.
    v2("", std::to_string(256 * MIB), 56 * MIB);
    expectRoom(read(), 200 * MIB, MemoryBound::Cgroup);
}

// Most rows spoil one input of a cgroup that would otherwise leave 1 GiB, so the system's 4 GiB
// shows that it was ignored. "1G" must not be read as a limit of 1 byte, nor the oversized number
// wrap to a small one.
TEST_F(MemoryTree, WhatCannotBeReadSetsNoLimit) {
    const struct {
        const char* why;
        const char* cgroup;
        const char* mounts;
        const char* limit;  // of /jobs/run7, v1
        const char* usage;
    } cases[] = {
        {"no cgroup file", nullptr, V1_MOUNTS, "1073741824", "0"},
        {"no mount of the memory hierarchy", V1_CGROUP, V2_MOUNTS, "1073741824", "0"},
        {"no limit file", V1_CGROUP, V1_MOUNTS, nullptr, "0"},
        {"no usage file", V1_CGROUP, V1_MOUNTS, "1073741824", nullptr},
        {"a limit that is no number", V1_CGROUP, V1_MOUNTS, "1G", "0"},
        {"a limit beyond 64 bits", V1_CGROUP, V1_MOUNTS, "99999999999999999999999", "0"},
        {"a cgroup file of one field", "memory\n", V1_MOUNTS, "1073741824", "0"},
    };
    for (const auto& c : cases) {
        // A null entry means the file is absent, which holds only if the row before left nothing
        // behind.
        fs::remove_all(root);
        meminfo(4 * 1024 * 1024);
        if (c.cgroup) file("proc/self/cgroup", c.cgroup);
        if (c.mounts) file("proc/self/mountinfo", c.mounts);
        // Written one by one because the v1 helper lays out limit and usage together, and here
        // either may be missing.
        const std::string dir = "sys/fs/cgroup/memory/jobs/run7/";
        if (c.limit) file(dir + "memory.limit_in_bytes", c.limit);
        if (c.usage) file(dir + "memory.usage_in_bytes", c.usage);
        const MemoryRoom room = read();
        EXPECT_EQ(room.bytes, 4 * GIB) << c.why;
        EXPECT_EQ(static_cast<int>(room.bound), static_cast<int>(MemoryBound::System)) << c.why;
    }
}

// With no system figure to compare, the limit stands alone. The levels above /jobs/run7 have no
// files here, which must not void its own limit.
TEST_F(MemoryTree, ACgroupLimitStillBindsWithoutMeminfo) {
    file("proc/self/cgroup", V1_CGROUP);
    file("proc/self/mountinfo", V1_MOUNTS);
    v1("/jobs/run7", std::to_string(GIB), 0);
    expectRoom(read(), GIB, MemoryBound::Cgroup);
}

// Not even the root directory exists. Here 0 bytes means that nothing is known, unlike the 0 of a
// cgroup over its limit, and the bound tells the two apart.
TEST_F(MemoryTree, NothingReadableSaysNothing) { expectRoom(read(), 0, MemoryBound::Unknown); }

// Reads the machine the test runs on, so it can ask only for a known bound and some room, not for
// an amount.
TEST(MemoryRoomOfThisProcess, IsSaid) {
    const MemoryRoom room = memoryRoom();
    EXPECT_NE(static_cast<int>(room.bound), static_cast<int>(MemoryBound::Unknown));
    EXPECT_GT(room.bytes, 0u);
}

}  // namespace
