// The cache sizes: read from a sysfs tree that the test lays out, and from
// the running system as far as it says anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/sys/machine_facts.h"
#include "engine/platform/cache_info.h"

// Found by argument lookup, so beside the type's own namespace.
bool operator==(const CacheLevel& a, const CacheLevel& b) {
    // EXPECT_EQ on two lists of caches compares them element by element through this, so a
    // difference in any of these three fields fails the test.
    return a.level == b.level && a.type == b.type && a.bytes == b.bytes;
}

namespace {

namespace fs = std::filesystem;

// Each test starts with an empty tree, lays out its entries with index() and then parses the whole
// tree with read().
class SysfsTree : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so two tests of this suite running side by side do
        // not delete each other's trees.
        root =
            fs::temp_directory_path() /
            ("quillory-cache-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died before TearDown may have left entries here, and those would be read as
        // further caches; remove_all accepts a missing path.
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // An empty `type` leaves that file out altogether; the other values are written as given,
    // readable or not. Each stream is a temporary that closes at the end of its statement, so the
    // text is on disk before read() looks.
    void index(int n, const std::string& level, const std::string& type, const std::string& size) {
        const fs::path dir = root / ("index" + std::to_string(n));
        fs::create_directories(dir);
        std::ofstream(dir / "level") << level << "\n";
        if (!type.empty()) std::ofstream(dir / "type") << type << "\n";
        std::ofstream(dir / "size") << size << "\n";
    }

    std::vector<CacheLevel> read() const { return cachesFromSysfs(root.string()); }

    fs::path root;
};

TEST_F(SysfsTree, ReadsEveryIndexSmallestLevelFirst) {
    // As this machine's first processor lists them, but out of order.
    index(0, "3", "Unified", "36608K");
    index(1, "1", "Instruction", "32K");
    index(2, "1", "Data", "32K");
    index(3, "2", "Unified", "1M");
    // Within level 1, Data is expected ahead of Instruction although the tree lists them the other
    // way round.
    const std::vector<CacheLevel> expected{{1, CacheType::Data, 32768},
                                           {1, CacheType::Instruction, 32768},
                                           {2, CacheType::Unified, 1u << 20},
                                           {3, CacheType::Unified, 36608u * 1024}};
    EXPECT_EQ(read(), expected);
    const CacheLevel last = lastLevelCache(read());
    EXPECT_EQ(last.level, 3);
    EXPECT_EQ(last.bytes, 36608u * 1024);
    // 36608 KiB / 1024 = 35.75 MiB, shown with one decimal.
    EXPECT_EQ(cacheSizeText(last.bytes), "35.8 MiB");
}

TEST_F(SysfsTree, SkipsWhatItCannotReadAndStopsAtTheFirstGap) {
    index(0, "1", "Data", "48K");
    index(1, "2", "", "2M");           // no type
    index(2, "2", "Unified", "lots");  // no size
    index(3, "x", "Unified", "2M");    // no level
    index(4, "2", "Unified", "2048K");
    index(6, "3", "Unified", "32M");  // after the gap at 5: not an index of this list
    // Indexes 1 to 3 are dropped one by one without ending the list, since index 4 is still
    // expected; "2048K" must come out as the same 2 MiB that "2M" would.
    const std::vector<CacheLevel> expected{{1, CacheType::Data, 48 * 1024},
                                           {2, CacheType::Unified, 2u << 20}};
    EXPECT_EQ(read(), expected);
}

TEST_F(SysfsTree, NoTreeNoCachesAndNoNote) {
    EXPECT_TRUE(cachesFromSysfs((root / "missing").string()).empty());
    // An empty list gives a level of 0 bytes, which the printout of the system's own caches below
    // relies on when there are none.
    EXPECT_EQ(lastLevelCache({}).bytes, 0u);
    MachineFacts facts;
    facts.virtualMachine.detected = true;
    EXPECT_EQ(cacheNote(1, 2, 1u << 20, "1 Mega Byte", facts), "");
    // An instruction cache holds no buffer.
    facts.caches = {{2, CacheType::Instruction, 64u << 20}};
    EXPECT_EQ(cacheNote(4, 2, 1u << 20, "1 Mega Byte", facts), "");
}

TEST(CacheInfo, TheSystemsAnswerIsWellFormed) {
    // An empty list passes, as a system may say nothing about its caches. Neighbours may share a
    // level, because level 1 often has a data and an instruction cache.
    const std::vector<CacheLevel> caches = systemCaches();
    for (std::size_t i = 0; i < caches.size(); ++i) {
        EXPECT_GE(caches[i].level, 1);
        EXPECT_LE(caches[i].level, 9);
        EXPECT_GT(caches[i].bytes, 0u);
        if (i > 0) {
            EXPECT_LE(caches[i - 1].level, caches[i].level);
        }
    }
    std::printf("  %zu caches, last level %s\n", caches.size(),
                cacheSizeText(lastLevelCache(caches).bytes).c_str());
}

TEST(CacheInfo, SizesReadAsPeopleWriteThem) {
    EXPECT_EQ(cacheSizeText(48 * 1024), "48 KiB");
    EXPECT_EQ(cacheSizeText(32u << 20), "32 MiB");
    // 2^19 bytes are half a MiB, so a decimal appears here, while whole figures have none.
    EXPECT_EQ(cacheSizeText((32u << 20) + (1u << 19)), "32.5 MiB");
}

}  // namespace
